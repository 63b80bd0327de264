#pragma once
// The UI's standard input module. With the engine's default input the device path feeds
// the UI event system (the mouse and screen fingers, as InputService reports them) and the
// module adds nothing. A component may install itself as the module's input source (a
// browser host's forwarded touches): the device path is then shut off and each Process
// turns the source's touches into the UI's pointer input and handles it at once.
//
// Touch phases become pointer input robustly, whatever the order the source saw its events
// in within a frame: a touch first seen as moved or ended is pressed first (a start and an
// end in one frame is a tap); a touch seen beginning again while pressed cancels its old
// press (no click) before it presses anew; a touch that vanished while pressed is
// cancelled.
#include <vector>

#include "engine/assets/registry.h"
#include "engine/math/vec.h"
#include "engine/ui/ui_input.h"

namespace km {

// The device path: the engine's mouse and fingers (InputService's pointer changes) reach the
// UI event system, while no input module has another source installed. The program makes
// it once at start-up.
void ConnectDevicePointer(Engine& engine);

class StandaloneInputModule : public Component {
 public:
  KM_COMPONENT(StandaloneInputModule)
  void OnEnable() override { ActivateModule(); }
  void OnDisable() override { DeactivateModule(); }
  void OnDestroy() override;

  // The source the module reads: the installed override, else the default input.
  UiInput& input() const { return inputOverride_ ? *inputOverride_ : UiInput::Default(); }
  UiInput* InputOverride() const { return inputOverride_; }
  // Installs (or with null removes) the source; the device path is off while one is set.
  void SetInputOverride(UiInput* source);

  bool IsModuleActive() const { return active_; }
  // Activation starts with no pointer known; deactivation releases (cancels) every press
  // the module made.
  void ActivateModule();
  void DeactivateModule();
  // One frame of the override's touches into the UI (nothing without an override).
  void Process();

 private:
  struct Pointer {
    int id;
    bool down;
    Vec2 position;
    bool seen;
  };
  Pointer& Track(int id, Vec2 at);
  void CancelAll();

  UiInput* inputOverride_ = nullptr;
  bool active_ = false;
  std::vector<Pointer> pointers_;
};

}  // namespace km
