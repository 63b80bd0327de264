#pragma once
// The ad mask: a screen-wide cover (it catches every tap) that an SDK build may show while
// an advertisement loads. The game only ever hides it: when it starts and whenever the SDK
// sends "abMask".
#include <string>

#include "engine/assets/registry.h"
#include "game/bridge/bridge_views.h"

namespace km::game {

class NexaADMask : public AdMaskView {
 public:
  KM_COMPONENT(NexaADMask)
  Ref<Entity> View;

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override { Hide(); }
  // "abMask": hides the cover (the text is not read).
  void Show(const std::string& text);
  void Hide() override;
};

}  // namespace km::game
