#pragma once
// The nine-grid lottery: nine closed boxes, each hiding a fixed prize of coins or energy. A
// draw opens one still-closed box at random, grants its prize and reveals its picture.
// Opened boxes stay open across runs ("GirdBox" + id = 1); the first two draws of a panel are
// free (while at most one box was opened before), every later one costs a rewarded video,
// and when all nine are open the grid is done for good.
#include <functional>
#include <vector>

#include "engine/core/random.h"
#include "engine/ui/button.h"
#include "game/rewards/gird_item.h"
#include "game/ui/base_panel.h"

namespace km::game {

inline constexpr int kGirdBoxes = 9;

struct GirdPrize {
  int kind;    // 1 coins, 2 energy
  int amount;  // 0 for an id outside 0..8
};
// The prize of box `id` (0..8): 100/1/200/2/300/3/400/4 and 2000 coins in box 8.
GirdPrize GirdPrizeOf(int id);
// A box drawn uniformly from the closed ones; -1 when none is closed.
int DrawGirdBox(const std::vector<int>& closed, Random& random);
// The stored state of box `id`: 1 open, 0 closed. A stored value that is no box state (9, a
// text) is logged, read as closed and stored as closed, so the player can still win it.
int ReadGirdBox(int id);

class GirdPanel : public BasePanel {
 public:
  KM_PANEL(GirdPanel)
  Ref<Button> closeBtn;
  Ref<Button> openBtn;  // one draw for a video
  Ref<Button> freeBtn;  // one free draw
  std::vector<Ref<GirdItem>> Items;  // by box id
  std::vector<Ref<GirdImg>> imgs;    // by box id
  std::vector<AssetPath> sprites;    // 0 coins, 1 energy
  std::vector<int> dwIds{0, 1, 2, 3, 4, 5, 6, 7, 8};
  int drawCount = 0;
  int drawLimitCount = 2;

  void VisitFields(FieldVisitor& v) override;
  bool CheckLayout() override;
  void Init() override;
  void ShowPanel() override;

  AssetPath GetImg(int kind) const;
  static int GetDrawType(int id);
  void DrawBox();
  void AdDrawBox();
  // Opens box `id`: grant, store, remove from the closed ones, the reward tip.
  void OnDraw(int id);

 private:
  // Draws a closed box and opens it on screen; false when none is closed.
  bool OpenRandomBox();
};

// The store's side of opening a box, also used when a video answer arrives after the panel
// has closed: logs and grants the prize, stores the box open, shows the reward tip.
void GrantGirdBox(int id);

}  // namespace km::game
