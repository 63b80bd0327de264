/*
 * Draws prizes from a grid of nine boxes whose open or closed state lives in the prefs. Init reads
 * that state, hands it to covers and pictures, and leaves in dwIds the ids still closed. DrawBox
 * and AdDrawBox both end in OpenRandomBox, which picks from dwIds, grants and stores through
 * OnDraw, and then plays the opening. If the panel has gone when a video answer arrives, the draw
 * works from the store alone. dwIds and the store must change together, or an opened box could be
 * drawn again.
 */
#include "game/rewards/gird_panel.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/store/prefs.h"
#include "game/bridge/ad_show.h"
#include "game/bridge/client_ide_system.h"
#include "game/panels/main_panel.h"
#include "game/panels/ride_actions.h"
#include "game/progress/brawn_manager.h"
#include "game/ui/tips_panel.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(GirdPanel);

namespace {
std::string BoxKey(int id) { return "GirdBox" + std::to_string(id); }

std::vector<int> ClosedBoxesInStore() {
  std::vector<int> closed;
  for (int id = 0; id < kGirdBoxes; ++id)
    if (ReadGirdBox(id) != kBoxOpen) closed.push_back(id);
  return closed;
}
}  // namespace

GirdPrize GirdPrizeOf(int id) {
  if (id < 0 || id >= kGirdBoxes) return {1, 0};
  // Box 8 is even and would get 100 * (8 / 2 + 1) = 500 from the rule below, so it is taken out
  // first.
  if (id == 8) return {1, 2000};
  // Even boxes coins 100..400, odd ones energy 1..4.
  return id % 2 ? GirdPrize{2, (id + 1) / 2} : GirdPrize{1, 100 * (id / 2 + 1)};
}

int DrawGirdBox(const std::vector<int>& closed, Random& random) {
  if (closed.empty()) return -1;
  // The upper bound is not drawn: with 3 closed boxes the index is 0, 1 or 2.
  return closed[random.Range(0, static_cast<int>(closed.size()))];
}

int ReadGirdBox(int id) {
  const std::string key = BoxKey(id);
  // Looks into the stored values themselves, so that a missing key (a box never opened) can be
  // told from a value of the wrong type.
  const auto& all = Prefs::All();
  auto it = all.find(key);
  if (it == all.end()) return kBoxClosed;
  const int* v = std::get_if<int>(&it->second);
  if (v && (*v == kBoxClosed || *v == kBoxOpen)) return *v;
  if (v)
    Log::Error(fmt::format("nine-grid: stored \"{}\" = {} is no box state; read as closed and repaired", key, *v));
  else
    Log::Error(fmt::format("nine-grid: stored \"{}\" is not a whole number; read as closed and repaired", key));
  // Writing the repair back lets the next read find a valid state instead of logging the same
  // error again.
  Prefs::SetInt(key, kBoxClosed);
  Prefs::Save();
  return kBoxClosed;
}

void GrantGirdBox(int id) {
  const GirdPrize prize = GirdPrizeOf(id);
  BrawnManager& store = BrawnManager::Instance();
  if (prize.kind == 2) {
    Log::Info(fmt::format("奖励{}体力", prize.amount));
    store.AddBrawns(prize.amount);
  } else {
    Log::Info(fmt::format("奖励{}金币", prize.amount));
    store.AddCoins(prize.amount);
  }
  // Stored before the tip is shown, so the box already counts as open while the player is still
  // looking at the reward.
  Prefs::SetInt(BoxKey(id), kBoxOpen);
  Prefs::Save();
  if (auto* tip = UIManager::Instance().ShowPanel<TipsPanel>())
    tip->UpdateContext(prize.kind, prize.amount, [] {
      if (auto* main = UIManager::Instance().GetPanel<MainPanel>()) {
        main->ChangeCoins();
        main->ChangeBrawn();
      }
    });
}

void GirdPanel::VisitFields(FieldVisitor& v) {
  BasePanel::VisitFields(v);
  v.Field("closeBtn", closeBtn);
  v.Field("openBtn", openBtn);
  v.Field("freeBtn", freeBtn);
  v.Field("Items", Items);
  v.Field("imgs", imgs);
  v.Field("sprites", sprites);
  v.Field("drawLimitCount", drawLimitCount);
}

bool GirdPanel::CheckLayout() {
  bool ok = BasePanel::CheckLayout();
  ok = Require(bool(closeBtn), "closeBtn") && ok;
  ok = Require(bool(openBtn), "openBtn") && ok;
  ok = Require(bool(freeBtn), "freeBtn") && ok;
  bool boxes = Items.size() == kGirdBoxes && imgs.size() == kGirdBoxes;
  // Draws use the box id as the index into both lists, so each entry must carry its own position
  // as id. The size test before keeps imgs[i] in range.
  for (size_t i = 0; boxes && i < Items.size(); ++i)
    boxes = Items[i] && imgs[i] && Items[i]->id == int(i) && imgs[i]->id == int(i);
  ok = Require(boxes, "Items/imgs (nine boxes with the ids 0 to 8 in order)") && ok;
  return Require(sprites.size() >= 2, "sprites (the coin and energy icons)") && ok;
}

AssetPath GirdPanel::GetImg(int kind) const {
  const size_t i = kind == 2 ? 1 : 0;
  return i < sprites.size() ? sprites[i] : AssetPath{};
}

// The parity must match GirdPrizeOf, or the picture would show another kind than the one granted:
// box 3 gives energy in both, box 8 coins.
int GirdPanel::GetDrawType(int id) { return id >= 0 && id < kGirdBoxes && id % 2 ? 2 : 1; }

void GirdPanel::Init() {
  dwIds = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  // Read once for both loops, so a cover and its picture start from the same state.
  int stored[kGirdBoxes];
  for (int id = 0; id < kGirdBoxes; ++id) stored[id] = ReadGirdBox(id);
  for (auto& ref : Items) {
    GirdItem* item = ref.Get();
    item->state = stored[item->id];
    item->InitItem();
    // Leaves only closed boxes to draw from; the count left also decides below which button is
    // shown.
    if (item->state == kBoxOpen) std::erase(dwIds, item->id);
  }
  for (auto& ref : imgs) {
    GirdImg* img = ref.Get();
    img->type = GetDrawType(img->id);
    img->state = stored[img->id];
    img->InitItem();
  }
  BindWithSound(closeBtn.Get(), [] { UIManager::Instance().HidePanel(kPanelName); });
  BindWithSound(openBtn.Get(), [this] { AdDrawBox(); });
  BindWithSound(freeBtn.Get(), [this] { DrawBox(); });
  openBtn->entity().SetActive(false);
  // Eight or nine closed: the free phase. Two or more opened at any time: videos only.
  const bool freePhase = dwIds.size() > 7;
  freeBtn->entity().SetActive(freePhase);
  openBtn->entity().SetActive(!freePhase);
}

void GirdPanel::ShowPanel() {
  BasePanel::ShowPanel();
  AdShow::AdInGame();
}

bool GirdPanel::OpenRandomBox() {
  const int id = DrawGirdBox(dwIds, Random::Shared());
  if (id < 0) return false;
  // Granted and stored first; the animation that follows only shows what is already settled.
  OnDraw(id);
  Items[id]->OpenBox();
  imgs[id]->state = kBoxOpen;
  imgs[id]->ShowImg();
  return true;
}

void GirdPanel::DrawBox() {
  if (dwIds.empty()) {
    AdShow::AdAlert("恭喜已领取完全部九宫格奖励!",
                    "Congratulations on receiving all the Nine Palaces rewards!");
    return;
  }
  // With a limit of 2, the first draw leaves the buttons alone, and the second still opens a box
  // and then swaps the free button for the video one. Draws paid by video do not count here.
  ++drawCount;
  if (drawCount <= drawLimitCount) OpenRandomBox();
  if (drawCount == drawLimitCount) {
    openBtn->entity().SetActive(true);
    freeBtn->entity().SetActive(false);
  }
}

void GirdPanel::AdDrawBox() {
  ClientIdeSystem::Control("ADShowVideo", "GirdDraw", true, BoolCallback([](bool ok) {
                             if (!ok) {
                               AdShow::AdAlert("进行抽奖失败!", "Failed to draw lottery!");
                               return;
                             }
                             // Looked up by name when the answer comes, because the panel that
                             // asked may have been closed while the video ran.
                             auto* self = dynamic_cast<GirdPanel*>(UIManager::Instance().Find(kPanelName));
                             if (self && !self->IsDestroyed()) {
                               self->OpenRandomBox();
                               return;
                             }
                             // Watched after the panel closed: the box is still opened for
                             // the player, straight in the store.
                             const int id = DrawGirdBox(ClosedBoxesInStore(), Random::Shared());
                             // No dwIds to update on this path: the closed boxes were just read
                             // from the store, and the grant writes the new state there.
                             if (id >= 0) GrantGirdBox(id);
                           }));
}

void GirdPanel::OnDraw(int id) {
  GrantGirdBox(id);
  std::erase(dwIds, id);
}

}  // namespace km::game
