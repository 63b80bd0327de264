/*
 * Keeps the state of each connected pad and merges them into one set of buttons and axes. The
 * Queue methods record changes in arrival order, and nothing readable moves until Update applies
 * them and recomputes the held, pressed and released flags.
 */
#include "engine/input/gamepad.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace km {

void Gamepads::QueueConnected(int pad) { queue_.push_back({Change::Kind::Connected, pad}); }
void Gamepads::QueueRemoved(int pad) { queue_.push_back({Change::Kind::Removed, pad}); }
void Gamepads::QueueButton(int pad, PadButton b, bool down) {
  if (b == PadButton::Count) return;
  queue_.push_back({Change::Kind::Button, pad, int(b), down});
}
void Gamepads::QueueAxis(int pad, PadAxis a, float value) {
  // std::clamp passes NaN through, so non-finite values are dropped before it.
  if (a == PadAxis::Count || !std::isfinite(value)) return;
  queue_.push_back({Change::Kind::Axis, pad, int(a), false, std::clamp(value, -1.f, 1.f)});
}
void Gamepads::QueueReleaseAll() { queue_.push_back({Change::Kind::ReleaseAll}); }

// The pointer goes into pads_, so it holds only until a pad is added or removed.
Gamepads::Pad* Gamepads::Find(int id) {
  for (Pad& p : pads_)
    if (p.id == id) return &p;
  return nullptr;
}

void Gamepads::Apply(const Change& c) {
  switch (c.kind) {
    case Change::Kind::Connected:
      // A repeated connect keeps the pad's present state.
      if (!Find(c.pad)) {
        pads_.push_back({c.pad});
        Log::Info("Gamepad connected");
      }
      break;
    case Change::Kind::Removed:
      std::erase_if(pads_, [&](const Pad& p) { return p.id == c.pad; });
      Log::Info("Gamepad removed");
      break;
    case Change::Kind::Button:
      if (Pad* p = Find(c.pad)) p->buttons[size_t(c.index)] = c.down;
      break;
    case Change::Kind::Axis:
      if (Pad* p = Find(c.pad)) p->axes[size_t(c.index)] = c.value;
      break;
    case Change::Kind::ReleaseAll:
      for (Pad& p : pads_) p.buttons.fill(false), p.axes.fill(0);
      break;
  }
}

void Gamepads::Update() {
  // applying_ is empty here, so queue_ starts fresh and both vectors keep their storage.
  applying_.swap(queue_);
  for (const Change& c : applying_) Apply(c);
  applying_.clear();
  for (size_t b = 0; b < held_.size(); ++b) {
    bool now = std::any_of(pads_.begin(), pads_.end(), [b](const Pad& p) { return p.buttons[b]; });
    // Edges come from the merged state: if one pad holds A and a second presses it, neither flag
    // is set.
    down_[b] = now && !held_[b];
    up_[b] = !now && held_[b];
    held_[b] = now;
  }
}

bool Gamepads::Button(PadButton b) const { return b != PadButton::Count && held_[size_t(b)]; }
bool Gamepads::ButtonDown(PadButton b) const { return b != PadButton::Count && down_[size_t(b)]; }
bool Gamepads::ButtonUp(PadButton b) const { return b != PadButton::Count && up_[size_t(b)]; }

float Gamepads::Axis(PadAxis a) const {
  float best = 0;
  if (a == PadAxis::Count) return 0;
  // Compares size but returns the sign: -0.8 and 0.5 give -0.8. On a tie the earlier pad wins.
  for (const Pad& p : pads_)
    if (std::fabs(p.axes[size_t(a)]) > std::fabs(best)) best = p.axes[size_t(a)];
  return best;
}

}  // namespace km
