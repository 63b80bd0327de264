#pragma once
// The safe-area inset of the publisher's channel: panels and AdaptScreen ask the bridge for
// the channel record and inset their form by its `safeSize` (canvas units).
#include <functional>

#include "engine/ui/ui_rect.h"

namespace km::game {

using SafeSizeCallback = std::function<void(int safeSize)>;
// Asks for the channel record; `cb` runs when it arrives (maybe never). The owner of the
// callback checks that it still lives.
void RequestSafeSize(SafeSizeCallback cb);
// Replaces where the current engine's panels get the record (tests); unset, the bridge is
// asked for "onChannelInfo". It goes with the engine.
using SafeSizeSource = std::function<void(SafeSizeCallback)>;
void SetSafeSizeSource(SafeSizeSource source);

// Landscape: a form stretched across the screen is narrowed by `safeSize` on the left and
// on the right (width = safeSize). Portrait: the upper edge of a stretched form moves by
// `safeSize`, the lower one stays (hight = safeSize). A form of fixed size (anchored at a
// point) keeps its size and place, moved in or narrowed only as far as it must to stay
// inside the safe area of its laid-out parent: the inset never shrinks it to nothing.
void ApplySafeInset(UiRect& form, bool portrait, int safeSize, int& width, int& hight);

}  // namespace km::game
