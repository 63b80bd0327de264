#pragma once
// What the start and loading panels share: the bar, its background picture asked from the
// SDK, and the bar's run. The run waits 0.5 s of real time, shows the bar, fades the
// caption in (1 s, out-circ) together with a sequence on game time: the fill fades in
// (1 s, out-circ), the bar goes to 0.6 in `loadSpeed` s and to 1 in `loadSpeed` s more.
// With the default loadSpeed of 1 the bar is full 3.5 s after the run starts.
#include <functional>

#include "engine/core/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/bridge/picture_message.h"
#include "game/ui/base_panel.h"

namespace km::game {

class LoadingBarPanel : public BasePanel {
 public:
  Ref<Slider> slider;
  Ref<Image> bgImg;
  Ref<Image> fillImg;
  Ref<Text> loadText;
  float loadSpeed = 1;

  void VisitFields(FieldVisitor& v) override;
  bool CheckLayout() override;

  // The bar at its start: value 0 and hidden, a black background, the fill and the
  // caption white and transparent.
  void ResetBar();
  // Asks for the custom picture `index` (1 start, 2 loading); `missingLog` is the line
  // written when none comes.
  void AskPicture(int index, const char* missingLog, const char* gotLog);
  // The bar's run; `done` when the bar is full.
  Routine SliderUpdate(std::function<void()> done);

 private:
  void OnPicture(const Sprite& picture, int index, const char* missingLog, const char* gotLog);
};

}  // namespace km::game
