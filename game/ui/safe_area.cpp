#include "game/ui/safe_area.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/bridge/client_ide.h"
#include "game/bridge/client_ide_system.h"

namespace km::game {

namespace {
// Where the current engine's panels get the record from, when a test has replaced it.
struct SafeSizeSourceSlot : Service {
  SafeSizeSource source;
};
}  // namespace

void SetSafeSizeSource(SafeSizeSource source) {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return Log::Error("the safe-area source cannot be set: no engine runs");
  engine->Service<SafeSizeSourceSlot>().source = std::move(source);
}

void RequestSafeSize(SafeSizeCallback cb) {
  Engine* engine = Engine::CurrentOrNull();
  if (SafeSizeSource* source = engine ? &engine->Service<SafeSizeSourceSlot>().source : nullptr;
      source && *source) {
    (*source)(std::move(cb));
    return;
  }
  ClientIdeSystem::Control(ClientIde::ChannelInfo, ChannelCallback([cb = std::move(cb)](
                                                       const ChannelObj& record) {
                             cb(record.safeSize());
                           }));
}

namespace {
// One axis of the form: a stretched axis takes the offsets the channel's rule gives; a
// fixed-size axis keeps its size (offsets there would redefine the size: the rule's zeros
// would shrink the form to nothing) and, once its parent's size is known, only moves in, or
// narrows to the room left, so that it stays within `lo`..`hi` of the parent.
void InsetAxis(UiRect& form, int axis, float stretchedMin, float stretchedMax, float lo, float hi) {
  Vec2 min = form.OffsetMin(), max = form.OffsetMax();
  float& a = axis == 0 ? min.x : min.y;
  float& b = axis == 0 ? max.x : max.y;
  const float anchorMin = axis == 0 ? form.anchorMin.x : form.anchorMin.y;
  const float anchorMax = axis == 0 ? form.anchorMax.x : form.anchorMax.y;
  if (anchorMin != anchorMax) {
    a = stretchedMin, b = stretchedMax;
  } else {
    Entity* parent = form.entity().Parent();
    UiRect* pr = parent ? parent->GetComponent<UiRect>() : nullptr;
    const float room = pr ? (axis == 0 ? pr->localSize.x : pr->localSize.y) : 0;
    if (!(room > 0)) return;  // not laid out yet: the layout's own place stands
    hi = room - hi;
    const float anchor = anchorMin * room;
    float left = anchor + a, right = anchor + b;
    if (right - left > hi - lo) {
      left = lo, right = hi;
    } else if (left < lo) {
      right += lo - left, left = lo;
    } else if (right > hi) {
      left -= right - hi, right = hi;
    }
    a = left - anchor, b = right - anchor;
  }
  form.SetOffsetMin(min);
  form.SetOffsetMax(max);
}
}  // namespace

void ApplySafeInset(UiRect& form, bool portrait, int safeSize, int& width, int& hight) {
  const float s = float(safeSize);
  if (!portrait) {
    width = safeSize;
    InsetAxis(form, 0, float(width), -s, s, s);
    InsetAxis(form, 1, 0, 0, 0, 0);
  } else {
    hight = safeSize;
    InsetAxis(form, 0, 0, 0, 0, 0);
    InsetAxis(form, 1, 0, s, 0, 0);
  }
}

}  // namespace km::game
