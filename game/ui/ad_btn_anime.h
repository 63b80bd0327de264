#pragma once
// The rocking of an advertisement button: back and forth between its rotation and 20°
// about the screen axis, `fadeTime` seconds each way, on real time.
#include "engine/assets/registry.h"
#include "engine/tween/tween.h"

namespace km::game {

class AdBtnAnime : public Component {
 public:
  KM_COMPONENT(AdBtnAnime)
  float fadeTime = 1;

  void VisitFields(FieldVisitor& v) override { v.Field("fadeTime", fadeTime); }
  void OnStart() override { AdAnime(); }
  void OnDestroy() override { rocking_.Kill(); }
  // Restarts the rocking from where the object stands.
  void AdAnime();

 private:
  Tween rocking_;
};

}  // namespace km::game
