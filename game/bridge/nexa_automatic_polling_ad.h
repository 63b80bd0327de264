#pragma once
// The automatic rewarded-video button: a floating button the SDK turns on with
// "SetAutoVideoAd" (a number of seconds). A press hides it and asks for a rewarded video
// ("Get rewards directly"); the SDK grants whatever it grants, the game nothing. Once the
// video is answered, either way, the button comes back after the cycle time (when that is
// above 0). Lives on its own canvas, a child of the receiver, so it works in every scene.
#include <string>

#include "engine/assets/registry.h"
#include "game/bridge/bridge_views.h"

namespace km::game {

class NexaAutomaticPollingAd : public AutomaticVideoButton {
 public:
  KM_COMPONENT(NexaAutomaticPollingAd)
  Ref<Entity> button;
  int CycleTime = 0;  // s

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;

  // "SetAutoVideoAd": shows the button (when `show`) and takes the cycle time from the
  // whole seconds of `seconds`; a text that is no whole number keeps the old cycle time.
  void OnChengeShow(bool show, const std::string& seconds) override;
  void ShowReward();
  bool WaitingForVideo() const { return waiting_; }

  static constexpr const char* kVideoReason = "Get rewards directly";

 private:
  void OnVideoAnswer();
  bool waiting_ = false;
  InvokeId comeBack_ = 0;
};

}  // namespace km::game
