#pragma once
// A music or sound button of the settings: a click sets the audio manager's volume
// (`target` "music" or "sound") to `value` (1 on, 0 off). `mark`, when set, shows while
// the volume is on the same side (on or off) as this button's value.
#include <string>

#include "engine/assets/registry.h"

namespace km::game {

class VolumeButton : public Component {
 public:
  KM_COMPONENT(VolumeButton)
  std::string target = "music";
  float value = 1;
  Ref<Entity> mark;

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
  void Apply();
  // Whether the audio manager's volume is on this button's side.
  bool Selected() const;
};

}  // namespace km::game
