/*
 * Ties a button to one of the audio manager's two volumes: a click writes `value` to it, and each
 * update reads the volume back to set the mark. Since the mark follows the volume and not the
 * click, an on and off pair stay in step.
 */
#include "game/panels/volume_button.h"

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "game/audio/bk_music.h"

namespace km::game {

KM_REGISTER_COMPONENT(VolumeButton);

void VolumeButton::VisitFields(FieldVisitor& v) {
  v.Field("target", target);
  v.Field("value", value);
  v.Field("mark", mark);
}

void VolumeButton::OnStart() {
  if (target != "music" && target != "sound") {
    Log::Error("VolumeButton on '" + entity().Name() + "': target '" + target +
               "' is neither \"music\" nor \"sound\"; the button does nothing");
    return;
  }
  // The click handler goes through a handle and checks it, as the click may come after this
  // component is destroyed.
  Ref<VolumeButton> self(this);
  if (Button* b = GetComponent<Button>())
    b->onClick.AddListener([self] {
      if (VolumeButton* v = self.Get(); v && !v->IsDestroyed()) v->Apply();
    });
}

void VolumeButton::Apply() {
  BKMusic* music = BKMusic::Instance();
  if (!music) return Log::Warning("VolumeButton: no audio manager in this run");
  if (target == "music") music->ChangeMusicValue(value);
  else if (target == "sound") music->ChangeSoundValue(value);
}

bool VolumeButton::Selected() const {
  BKMusic* music = BKMusic::Instance();
  if (!music) return false;
  float current = target == "music" ? music->MusicValue() : music->SoundValue();
  // Only on or off is compared: at volume 0.4 a button with value 1 is selected and one with value
  // 0 is not.
  return (current > 0) == (value > 0);
}

void VolumeButton::OnUpdate() {
  if (Entity* m = mark.Get(); m && m->ActiveSelf() != Selected()) m->SetActive(Selected());
}

}  // namespace km::game
