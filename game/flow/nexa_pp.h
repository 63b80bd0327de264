#pragma once
// The privacy consent of the first scene. On the first run it shows the consent view and
// waits for the player; once the policy is accepted (stored as "Agreed" under "Agree to
// the privacy policy"), and on every later run at once, it shows the health advice with
// the age badge and publication lines of the channel record, and 1.5 s of game time later
// loads the start scene (build position 1).
#include <string>
#include <vector>

#include "engine/assets/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace km::game {

class NexaPP : public Component {
 public:
  KM_COMPONENT(NexaPP)
  Ref<Entity> ppView;                // the consent view
  Ref<Entity> hdView;                // the health-advice view
  Ref<Image> AGE;                    // the age badge
  Ref<Text> SCI_author;              // the publisher line
  Ref<Text> SCI_number;              // the approval-number line
  std::vector<AssetPath> AGEImgArr;  // badges for the ratings 1 to 4
  // The consent view's buttons (bound here, so the layout needs no code).
  Ref<Button> policyBtn;   // the SDK's own policy
  Ref<Button> detailsBtn;  // the policy text inside the game
  Ref<Button> agreeBtn;
  Ref<Button> exitBtn;

  static constexpr const char* kConsentKey = "Agree to the privacy policy";
  static constexpr const char* kAgreed = "Agreed";
  static constexpr double kAdviceSeconds = 1.5;

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;

  void showPP();
  void onExit();
  void onEnter();
  void openGame();
  void showHealthAdvice();
  void JumpGameScene();

  // The badge for a rating: AGEImgArr[age - 1] for 1..4 (when the list has it), else none.
  static const AssetPath* BadgeFor(const std::vector<AssetPath>& pictures, int age);
  // Whether the store records the acceptance (exactly "Agreed"; anything else is not).
  static bool Agreed();

 private:
  bool adviceShown_ = false;
};

}  // namespace km::game
