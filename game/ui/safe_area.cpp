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
