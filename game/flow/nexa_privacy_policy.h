#pragma once
// The component of the scene "NexaPrivacyPolicy", where the SDK can send the player: it
// passes straight on to the start scene (build position 1) when the scene starts.
#include "engine/assets/registry.h"

namespace km::game {

class NexaPrivacyPolicy : public Component {
 public:
  KM_COMPONENT(NexaPrivacyPolicy)
  Ref<Entity> view;  // not used by its operations

  void VisitFields(FieldVisitor& v) override { v.Field("view", view); }
  void OnStart() override;
  void openGame();
  void showPPScene();
  void showPP();
  void onExit();
  void onEnter();
};

}  // namespace km::game
