#pragma once
// The stored state of one kind of shop item (bikes, unlockable skins, character skins,
// wearables): one integer key per item, the key's prefix followed by the item's id in decimal
// (0 not owned, 1 owned, 2 in use; missing = 0), and one key holding the id in use. The
// garage, the bike shop and the ride all read and write bikes through here, so a choice made
// in one place holds in the others.
//
// Damaged stored values are mended when a shop or the garage starts (`Mend`): a state outside
// 0..2, an id in use that is out of range or not owned, two items in use. The player keeps
// everything bought; exactly one item ends in use (none is allowed for wearables); each repair
// logs a line saying what it changed.
#include <string>

namespace km::game {

struct ItemKind {
  std::string prefix;      // "RunItemBike"
  std::string currentKey;  // "CurrentBikeNum"
  int count = 0;           // ids 0 .. count-1
  bool firstIsFree = true; // item 0 is given and put in use on a fresh store (not wearables)

  static const ItemKind& Bikes();        // "RunItemBike", "CurrentBikeNum", 4
  static const ItemKind& UnlockSkins();  // "WendralItemSkin", "CurrentWendralSkinNum", 4
  static const ItemKind& RoleSkins();    // "RunItemSkin", "CurrentSkinNum", 4
  static const ItemKind& Wears();        // "RunItemWear", "CurrentWearNum", 4, none free
};

class ItemStates {
 public:
  static constexpr int kNot = 0, kOwned = 1, kUsed = 2;

  explicit ItemStates(const ItemKind& kind) : kind_(kind) {}

  std::string Key(int id) const { return kind_.prefix + std::to_string(id); }
  // The stored state of item `id`, as stored (0 when missing).
  int State(int id) const;
  // The id in use as stored (-1 when missing).
  int Current() const;

  // The first-start grant and the repair of damaged values, saved when anything changed.
  // Returns true when something was changed.
  bool Mend();
  // Marks item `id` owned and saves. False (nothing stored) for an id out of range.
  bool Own(int id);
  // Puts item `id` in use: the one in use before goes back to owned; saves. False (nothing
  // changed) for an id out of range or an item not owned.
  bool Use(int id);
  // Buys item `id` for `price` coins: false and nothing spent when the coins are too few
  // (the caller opens the coin offer) or the item is already owned.
  bool Buy(int id, int price);

  // The id of the item in use after mending (bikes: what the ride rides).
  int InUse();

  const ItemKind& kind() const { return kind_; }

 private:
  const ItemKind& kind_;
};

}  // namespace km::game
