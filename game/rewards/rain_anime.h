#pragma once
// The falling bags of the lucky-bag rain. From the first time its form is active it makes a
// bag every `createSpeed` seconds at the next spawn point, each falling for a random 1 to 4
// seconds (diagonally `DidLine` to the left and down, or straight down by as much), and
// counts `time` seconds down on its text; at 0 the rain panel closes. Bags are made from
// "UI/Btn/FDBtn" on the panel manager's canvas; a tapped bag counts for the rain panel and
// goes. Everything runs on real time (game time stands still during the event).
#include <vector>

#include "engine/assets/registry.h"
#include "engine/core/random.h"
#include "engine/math/vec.h"
#include "engine/ui/text.h"

namespace km::game {

class RainAnime : public Component {
 public:
  KM_COMPONENT(RainAnime)
  std::vector<Vec3> downPostions;    // spawn points of the straight fall
  std::vector<Vec3> italicPostions;  // spawn points of the diagonal fall
  Ref<Text> timeText;
  float minDownSpeed = 1.0f;
  float maxDownSpeed = 4.0f;
  float createSpeed = 0.4f;
  int time = 20;
  int index = 0;
  Vec3 DownLine{0, 0, 0};
  float DidLine = 1400;
  bool DownType = true;  // true: the diagonal fall
  std::vector<Ref<Entity>> buttons;  // bags on screen

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnDestroy() override { ClearBtn(); }

  Routine BtnRain();
  Routine BtnDownRain();
  Routine TimeDown();
  // Makes one bag at the next spawn point; nullptr when "UI/Btn/FDBtn" cannot be made.
  Entity* InitBtn();
  void DieBtn(Entity* bag);
  void ClearBtn();
  // The rain stops: no more bags, no countdown, every bag gone (its panel is closing).
  void StopRain();

  // Bags still to come: not stopped and time left.
  bool Raining() const { return !stopped_ && time > 0; }
  // One bag made and sent falling (what the fall routines do each `createSpeed`).
  Entity* DropBag(bool diagonal) { return MakeBag(diagonal); }
  // How many bags are on screen now.
  size_t BagCount() const;

 private:
  Entity* MakeBag(bool diagonal);
  bool stopped_ = false;
};

}  // namespace km::game
