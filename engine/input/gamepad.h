#pragma once
// Game controllers (gamepads) of one engine, in the standard layout SDL's game controller
// API maps every pad to: face buttons A B X Y, Back, Start, the d-pad, the shoulders, two
// sticks and two triggers. Pads come and go at any time (hot-plugging); what the game reads
// is every connected pad together: a button is held when any pad holds it, an axis is the
// value of largest size. Backends queue changes; the input stage applies them, so a frame
// sees one stable picture.
#include <array>
#include <vector>

namespace km {

enum class PadButton {
  A, B, X, Y, Back, Start, DpadUp, DpadDown, DpadLeft, DpadRight, LeftShoulder, RightShoulder,
  Count
};
// Sticks -1 .. 1 (up is +1 on the Y axes), triggers 0 .. 1.
enum class PadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

class Gamepads {
 public:
  // ---- from a backend; `pad` is the backend's id of the device
  void QueueConnected(int pad);
  void QueueRemoved(int pad);  // its buttons are released, its axes return to rest
  void QueueButton(int pad, PadButton button, bool down);
  void QueueAxis(int pad, PadAxis axis, float value);
  void QueueReleaseAll();  // focus lost: every pad at rest
  // Applies the queued changes (the input stage does this once per frame).
  void Update();

  // ---- reading, for the frame
  int Count() const { return int(pads_.size()); }
  bool Button(PadButton b) const;
  bool ButtonDown(PadButton b) const;  // pressed this frame on some pad
  bool ButtonUp(PadButton b) const;    // released this frame, no pad holding it now
  float Axis(PadAxis a) const;

 private:
  struct Pad {
    int id = 0;
    std::array<bool, size_t(PadButton::Count)> buttons{};
    std::array<float, size_t(PadAxis::Count)> axes{};
  };
  struct Change {
    enum class Kind { Connected, Removed, Button, Axis, ReleaseAll } kind;
    int pad = 0, index = 0;
    bool down = false;
    float value = 0;
  };
  Pad* Find(int id);
  void Apply(const Change& c);
  std::vector<Pad> pads_;
  std::vector<Change> queue_, applying_;
  std::array<bool, size_t(PadButton::Count)> held_{}, down_{}, up_{};
};

}  // namespace km
