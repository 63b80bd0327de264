#pragma once
// A blinking text: its alpha walks between 0 and 1 by 0.03 a frame.
#include "engine/assets/registry.h"
#include "engine/ui/text.h"

namespace km::game {

class TextFade : public Component {
 public:
  KM_COMPONENT(TextFade)
  Ref<Text> fadetext;
  Color renk;
  float alpha = 1;
  bool don = false;  // fading out

  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace km::game
