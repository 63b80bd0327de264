#include "game/ui/safe_area.h"

#include "game/bridge/client_ide.h"
#include "game/bridge/client_ide_system.h"

namespace km::game {

namespace {
SafeSizeSource& Source() {
  static SafeSizeSource source;
  return source;
}
}  // namespace

void SetSafeSizeSource(SafeSizeSource source) { Source() = std::move(source); }

void RequestSafeSize(SafeSizeCallback cb) {
  if (Source()) {
    Source()(std::move(cb));
    return;
  }
  ClientIdeSystem::Control(ClientIde::ChannelInfo, ChannelCallback([cb = std::move(cb)](
                                                       const ChannelObj& record) {
                             cb(record.safeSize());
                           }));
}

void ApplySafeInset(UiRect& form, bool portrait, int safeSize, int& width, int& hight) {
  float s = float(safeSize);
  if (!portrait) {
    width = safeSize;
    form.SetOffsetMax({-s, 0});
    form.SetOffsetMin({float(width), 0});
  } else {
    hight = safeSize;
    form.SetOffsetMax({0, s});
    form.SetOffsetMin({0, 0});
  }
}

}  // namespace km::game
