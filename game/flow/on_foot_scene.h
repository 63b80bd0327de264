#pragma once
// The scene component of the on-foot scene ("OnFootScene"): the audio manager is up, the
// on-screen buttons are bound (jump, gun shop, outfit, walker, home) and the camera pivot
// follows whichever character is being played: the runner (sticks and keys) or the
// keyboard walker (Tab swaps them). G opens the gun shop, Escape goes home.
#include "engine/assets/registry.h"
#include "engine/ui/button.h"
#include "game/flow/run_player_controller.h"

namespace km::game {

class OnFootScene : public Component {
 public:
  KM_COMPONENT(OnFootScene)
  Ref<RunPlayerController> runner;
  Ref<Entity> walker;        // the keyboard walker, inactive until chosen
  Ref<Entity> cameraPivot;   // the main camera's grandparent
  Ref<Button> jumpBtn, shopBtn, skinBtn, walkBtn, homeBtn;
  Ref<Entity> runnerControls;  // the sticks and the jump button, shown with the runner
  float followHeight = 1.6f;   // m above the character's feet
  float followSharpness = 12;  // 1/s: how fast the pivot catches up

  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnLateUpdate() override;

  // Plays the walker (true) or the runner (false).
  void UseWalker(bool on);
  bool WalkerInUse() const { return walkerInUse_; }
  void OpenGunShop();
  Entity* Played() const;

 private:
  bool walkerInUse_ = false;
};

}  // namespace km::game
