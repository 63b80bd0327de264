/*
 * Keeps two stored facts about a kind of item in agreement: the state of each id and the key
 * naming the id in use. Mend repairs them in three steps, each relying on the one before, while
 * Own, Use and Buy change them by request. Nothing is cached here; each question is answered from
 * Prefs, so separate ItemStates objects of one kind see the same state.
 */
#include "game/progress/item_states.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/store/prefs.h"
#include "game/progress/brawn_manager.h"

namespace km::game {

const ItemKind& ItemKind::Bikes() {
  // A function-local static lives to the end of the run, which keeps the reference held by
  // ItemStates valid.
  static const ItemKind k{BrawnManager::SaveBikeName, BrawnManager::SaveCurrentBike, 4, true};
  return k;
}
const ItemKind& ItemKind::UnlockSkins() {
  static const ItemKind k{"WendralItemSkin", "CurrentWendralSkinNum", 4, true};
  return k;
}
const ItemKind& ItemKind::RoleSkins() {
  static const ItemKind k{"RunItemSkin", "CurrentSkinNum", 4, true};
  return k;
}
const ItemKind& ItemKind::Wears() {
  static const ItemKind k{"RunItemWear", "CurrentWearNum", 4, false};
  return k;
}

int ItemStates::State(int id) const { return Prefs::GetInt(Key(id), kNot); }

int ItemStates::Current() const { return Prefs::GetInt(kind_.currentKey, -1); }

bool ItemStates::Mend() {
  bool changed = false;
  // Writes without saving; the single save at the end covers all repairs of one call.
  auto set = [&](int id, int value) {
    Prefs::SetInt(Key(id), value);
    changed = true;
  };
  // 1. States outside 0..2. A negative value cannot mean anything bought; a larger one may
  // (it is not 0), so the item is kept as owned rather than taken away.
  for (int id = 0; id < kind_.count; ++id) {
    // A stored -3 becomes 0 and a stored 7 becomes 1. Later steps can then count on states 0 to 2.
    int s = State(id);
    if (s < kNot) {
      Log::Warning(Key(id) + " held " + std::to_string(s) + ", not a state; set to not owned");
      set(id, kNot);
    } else if (s > kUsed) {
      Log::Warning(Key(id) + " held " + std::to_string(s) + ", not a state; kept as owned");
      set(id, kOwned);
    }
  }
  int cur = Current();
  // Read after the first step, so an id whose state was just reset to not owned fails here. State
  // 1 is enough: the item is owned, and the last step raises it to in use.
  bool curValid = cur >= 0 && cur < kind_.count && State(cur) != kNot;
  std::vector<int> used;
  for (int id = 0; id < kind_.count; ++id)
    if (State(id) == kUsed) used.push_back(id);

  // 2. The first start: the free item is given, and put in use when nothing else is.
  if (kind_.firstIsFree && State(0) == kNot) {
    // A player who already uses item 2 gets item 0 as owned and keeps item 2 in use.
    bool otherInUse = curValid || !used.empty();
    set(0, otherInUse ? kOwned : kUsed);
    if (!otherInUse) {
      Prefs::SetInt(kind_.currentKey, 0);
      cur = 0;
      curValid = true;
      // Brings the local copies into line with what was just stored, so the next step finds item 0
      // as a valid choice and logs no repair.
      used = {0};
    }
  }

  // 3. Exactly one in use (wearables: at most one), the stored id in use naming it.
  int target = -1;
  if (curValid) {
    target = cur;
  } else {
    // The lowest id wins. With states 1, 2, 0, 2 and a stored id of 9, the target is 1, item 3
    // goes back to owned and the key becomes 1.
    if (!used.empty()) target = used.front();
    else if (kind_.firstIsFree) target = 0;
    // Wearables with no stored id and none in use are a normal state and log nothing.
    if (cur != -1 || target != -1)
      Log::Warning(kind_.currentKey +
                   (Prefs::HasKey(kind_.currentKey) ? " held " + std::to_string(cur) + ", not an owned item"
                                                    : " was missing") +
                   "; the item in use is now " + std::to_string(target));
  }
  for (int id : used)
    if (id != target) {
      Log::Warning(Key(id) + " was a second item in use; kept as owned");
      set(id, kOwned);
    }
  if (target >= 0) {
    if (State(target) != kUsed) set(target, kUsed);
    if (Current() != target) {
      Prefs::SetInt(kind_.currentKey, target);
      changed = true;
    }
  } else if (Prefs::HasKey(kind_.currentKey)) {
    // Reached when no item is in use, so a leftover id is removed and Current answers -1 again.
    Prefs::DeleteKey(kind_.currentKey);
    changed = true;
  }
  if (changed) Prefs::Save();
  return changed;
}

bool ItemStates::Own(int id) {
  if (id < 0 || id >= kind_.count) {
    Log::Error(Key(id) + ": no such item; nothing stored");
    return false;
  }
  // Only a missing item is raised to owned; writing 1 without the test would take an item out of
  // use.
  if (State(id) == kNot) Prefs::SetInt(Key(id), kOwned);
  Prefs::Save();
  return true;
}

bool ItemStates::Use(int id) {
  if (id < 0 || id >= kind_.count) {
    Log::Error(Key(id) + ": no such item; the item in use stays");
    return false;
  }
  if (State(id) == kNot) {
    Log::Warning(Key(id) + " is not owned; the item in use stays");
    return false;
  }
  // Goes through all ids instead of asking Current, so several items marked in use are all put
  // back.
  for (int other = 0; other < kind_.count; ++other)
    if (other != id && State(other) == kUsed) Prefs::SetInt(Key(other), kOwned);
  Prefs::SetInt(Key(id), kUsed);
  Prefs::SetInt(kind_.currentKey, id);
  Prefs::Save();
  return true;
}

bool ItemStates::Buy(int id, int price) {
  if (id < 0 || id >= kind_.count) {
    Log::Error(Key(id) + ": no such item; nothing bought");
    return false;
  }
  // The id and the ownership are settled before coins are touched, so Own cannot refuse the id
  // once the price has been paid.
  if (State(id) != kNot) return false;
  BrawnManager& store = BrawnManager::Instance();
  if (store.Coins() < price) return false;
  store.DelCoins(price);
  return Own(id);
}

int ItemStates::InUse() {
  Mend();
  return Current();
}

}  // namespace km::game
