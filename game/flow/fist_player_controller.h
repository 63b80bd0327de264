#pragma once
// The on-foot mode's look controller: the aiming stick turns its entity (a camera pivot, or
// a first-person head) every frame, yaw with the stick's horizontal and pitch with its
// vertical, never rolling. The arrow keys I, J, K, L aim too.
#include "engine/assets/registry.h"
#include "engine/ui/joystick.h"

namespace km::game {

class FistPlayerController : public Component {
 public:
  KM_COMPONENT(FistPlayerController)
  int rotateSpeed = 2;       // degrees per frame (at 60 frames a second) at full throw
  Ref<Entity> player;        // its own entity, taken at start
  Ref<Joystick> lookBar;     // the scene's aiming stick, tagged "LookBar"
  float maxPitch = 80;       // degrees up or down the view may look

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;

  Vec2 LookInput() const;
};

}  // namespace km::game
