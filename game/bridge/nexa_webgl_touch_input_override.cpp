/*
 * Turns touch events sent as text into touches that the UI's input module reads through this
 * object. OnMessage picks the handler, Parse checks the four fields, and Handle updates that
 * finger's record in _touches. Once a frame FrameStep drops finished touches, lets the module
 * process the rest and marks them seen. OnCreate claims the engine's one live slot and finds the
 * module; OnEnable then installs the override and the frame hook, which OnDisable and OnDestroy
 * take back. With the platform flag off, messages are dropped and mouse, axis and button queries
 * pass to UiInput.
 */
#include "game/bridge/nexa_webgl_touch_input_override.h"

#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/log_quote.h"

namespace km::game {

namespace {

#ifdef KM_BROWSER_BUILD
constexpr bool kBrowserBuild = true;
#else
constexpr bool kBrowserBuild = false;
#endif
bool forcedBrowser = false;

// The one live override of an engine (what the component's shared `_instance` is).
struct LiveTouchOverride : Service {
  Ref<NexaWebGLTouchInputOverride> instance;
};

const char* PhaseName(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began: return "Began";
    case TouchPhase::Moved: return "Moved";
    case TouchPhase::Stationary: return "Stationary";
    case TouchPhase::Ended: return "Ended";
    case TouchPhase::Canceled: return "Canceled";
  }
  return "?";
}

std::string Position(Vec2 p) { return fmt::format("({}, {})", p.x, p.y); }

int64_t UtcTicksNow() {
  using namespace std::chrono;
  // Ticks from 0001-01-01 to 1970-01-01. A microsecond is 10 ticks, so one second after 1970 began
  // adds 10,000,000.
  constexpr int64_t kTicksAtUnixEpoch = 621355968000000000LL;
  auto since = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  return kTicksAtUnixEpoch + since * 10;
}

// Whole-text numbers: "12", "-3.5"; anything else (empty, trailing text, out of range) fails
// with the message the error line shows.
bool ParseInt(const std::string& s, long long& out, std::string& error) {
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would make a
  // good number fail.
  errno = 0;
  out = std::strtoll(s.c_str(), &end, 10);
  // The empty text needs its own test: strtoll stops at its terminator, which the *end test alone
  // would accept as 0.
  if (s.empty() || *end != '\0' || errno == ERANGE) {
    error = "not an integer: " + Quote(s);
    return false;
  }
  return true;
}
bool ParseFloat(const std::string& s, float& out, std::string& error) {
  char* end = nullptr;
  errno = 0;
  out = std::strtof(s.c_str(), &end);
  // strtof also reads "inf" and "nan", which isfinite turns away; ERANGE catches numbers too large
  // for a float, such as 1e50.
  if (s.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(out)) {
    error = "not a finite number: " + Quote(s);
    return false;
  }
  return true;
}

}  // namespace

bool NexaWebGLTouchInputOverride::BrowserBuild() { return kBrowserBuild || forcedBrowser; }
void NexaWebGLTouchInputOverride::ForceBrowserPlatform(bool on) { forcedBrowser = on; }

// Tells the instance that holds the engine's slot from a duplicate, for which OnEnable and
// OnDisable must do nothing.
bool NexaWebGLTouchInputOverride::IsLive() const {
  auto* slot = engine().GetService<LiveTouchOverride>();
  return slot && slot->instance.Get() == this;
}

// Waking.
void NexaWebGLTouchInputOverride::OnCreate() {
  // Taken once, here: a later ForceBrowserPlatform does not change a component that is already
  // awake.
  _isWebGLPlatform = BrowserBuild();
  auto& slot = engine().Service<LiveTouchOverride>();
  // The older live instance wins. The newcomer leaves before it takes the slot, looks for the
  // module or renames its object.
  if (NexaWebGLTouchInputOverride* other = slot.instance.Get(); other && other != this) {
    Destroy(this);
    return;
  }
  // The slot is taken before the module is looked up, so a component without a module still counts
  // as live; OnEnable then stops at the null module.
  slot.instance = Ref<NexaWebGLTouchInputOverride>(this);
  _standaloneInputModule = Ref<StandaloneInputModule>(entity().GetComponent<StandaloneInputModule>());
  if (!_standaloneInputModule) {
    Log::Error("NexaWebGLTouchInputOverride: no StandaloneInputModule on " + entity().Path() +
               "; the touch override stays inactive");
    return;
  }
  entity().SetName(kObjectName);
  Log::Info("WebGL touch input component initialized");
}

void NexaWebGLTouchInputOverride::OnEnable() {
  if (!IsLive() || IsDestroyed()) return;
  if (!_isWebGLPlatform) {
    Log::Info("Not in WebGL platform, using default input system");
    return;
  }
  StandaloneInputModule* module = _standaloneInputModule.Get();
  if (!module) return;
  // The counts restart at each enable, so the line OnDisable logs covers the events since then.
  _touchStartCount = _touchMoveCount = _touchEndCount = _touchCancelCount = 0;
  if (!_isInitialized) {
    std::string error;
    // A failure leaves _isInitialized false, so the next enable tries again; the override is
    // installed either way.
    if (InitializeWebGLTouches(error)) {
      _isInitialized = true;
      Log::Info("WebGL touch system initialized");
    } else {
      Log::Error("Failed to initialize WebGL touch system: " + error);
    }
  }
  if (!module->Enabled()) module->SetEnabled(true);
  module->SetInputOverride(this);
  installed_ = true;
  // The module is restarted only after the override is set, so its activation runs with the new
  // source in place.
  module->DeactivateModule();
  module->ActivateModule();
  // A second hook would run FrameStep twice a frame, so one is added only while hook_ is 0.
  if (hook_ == 0) hook_ = engine().AddStageHook(Stage::Input, [this] { FrameStep(); });
}

void NexaWebGLTouchInputOverride::OnDisable() {
  if (!IsLive() || !_isWebGLPlatform) return;
  if (hook_ != 0) engine().RemoveStageHook(hook_);
  hook_ = 0;
  // Only this object's own override is cleared; another source set in the meantime stays.
  if (StandaloneInputModule* module = _standaloneInputModule.Get();
      module && module->InputOverride() == this)
    module->SetInputOverride(nullptr);
  installed_ = false;
  Log::Info(CountersLine());
  // Fingers still down are forgotten. Their later move or end messages find no record and only log
  // a warning.
  _touches.clear();
}

// Repeats the removal without the live and platform checks of OnDisable. After a normal disable
// hook_ is 0 and the override is cleared, so those steps do nothing.
void NexaWebGLTouchInputOverride::OnDestroy() {
  if (hook_ != 0) engine().RemoveStageHook(hook_);
  hook_ = 0;
  if (StandaloneInputModule* module = _standaloneInputModule.Get();
      module && module->InputOverride() == this)
    module->SetInputOverride(nullptr);
  // A duplicate that destroyed itself does not hold the slot, so the live instance keeps it.
  if (auto* slot = engine().GetService<LiveTouchOverride>(); slot && slot->instance.Get() == this)
    slot->instance.Reset();
}

void NexaWebGLTouchInputOverride::FrameStep() {
  if (!_isWebGLPlatform || !IsActiveAndEnabled()) return;
  // A finished touch goes only after a step has marked it. If it ends just before frame 5's step,
  // the module sees the release in frame 5 and the record goes at the start of frame 6's step;
  // erasing by phase alone would lose the release.
  std::erase_if(_touches, [](const TouchData& t) {
    return t.processed &&
           (t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled);
  });
  StandaloneInputModule* module = _standaloneInputModule.Get();
  if (module && module->InputOverride() == this) module->Process();
  // Marked even when the module is gone or reads another source, so finished touches still leave
  // at the next step.
  for (auto& t : _touches) t.processed = true;
}

// Only the method name decides the result: a malformed text is logged by Parse and still counts as
// handled.
bool NexaWebGLTouchInputOverride::OnMessage(const std::string& method, const std::string& text) {
  if (method == "OnWebGLTouchStart") OnWebGLTouchStart(text);
  else if (method == "OnWebGLTouchMove") OnWebGLTouchMove(text);
  else if (method == "OnWebGLTouchEnd") OnWebGLTouchEnd(text);
  else if (method == "OnWebGLTouchCancel") OnWebGLTouchCancel(text);
  else return false;
  return true;
}

void NexaWebGLTouchInputOverride::OnWebGLTouchStart(const std::string& d) { Parse(Kind::Start, d); }
void NexaWebGLTouchInputOverride::OnWebGLTouchMove(const std::string& d) { Parse(Kind::Move, d); }
void NexaWebGLTouchInputOverride::OnWebGLTouchEnd(const std::string& d) { Parse(Kind::End, d); }
void NexaWebGLTouchInputOverride::OnWebGLTouchCancel(const std::string& d) { Parse(Kind::Cancel, d); }

void NexaWebGLTouchInputOverride::Parse(Kind kind, const std::string& data) {
  if (!_isWebGLPlatform) return;
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t comma = data.find(',', start);
    // Without a further comma the length is huge and substr takes the rest. Empty pieces are kept,
    // so "7,10,,5" has four parts and fails at the y value.
    parts.push_back(data.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (parts.size() != 4) {
    Log::Error(fmt::format("Invalid touch data format: {} (length: {})", Quote(data), parts.size()));
    return;
  }
  long long id = 0, stamp = 0;
  float x = 0, y = 0;
  std::string error;
  if (!ParseInt(parts[0], id, error) || !ParseFloat(parts[1], x, error) ||
      !ParseFloat(parts[2], y, error) || !ParseInt(parts[3], stamp, error)) {
    Log::Error("Error parsing touch data: " + error);
    return;
  }
  // Without this test the cast could turn a large identifier into another finger's: 4294967303
  // would typically become 7.
  if (id < INT32_MIN || id > INT32_MAX) {
    Log::Error("Error parsing touch data: the identifier " + parts[0] + " is out of range");
    return;
  }
  Handle(kind, static_cast<int>(id), x, y, stamp);
}

void NexaWebGLTouchInputOverride::OnWebGLTouchStart(int id, float x, float y, int64_t t) {
  Handle(Kind::Start, id, x, y, t);
}
void NexaWebGLTouchInputOverride::OnWebGLTouchMove(int id, float x, float y, int64_t t) {
  Handle(Kind::Move, id, x, y, t);
}
void NexaWebGLTouchInputOverride::OnWebGLTouchEnd(int id, float x, float y, int64_t t) {
  Handle(Kind::End, id, x, y, t);
}
void NexaWebGLTouchInputOverride::OnWebGLTouchCancel(int id, float x, float y, int64_t t) {
  Handle(Kind::Cancel, id, x, y, t);
}

// The pointer leads into _touches, so it must not be kept past the next time the vector grows or
// erases.
TouchData* NexaWebGLTouchInputOverride::Find(int identifier) {
  for (auto& t : _touches)
    if (t.touch.fingerId == identifier) return &t;
  return nullptr;
}

void NexaWebGLTouchInputOverride::Handle(Kind kind, int id, float x, float y, int64_t) {
  if (!_isWebGLPlatform) return;
  const Vec2 p{x, y};
  // The sender's time stamp has to parse but is not used here; lastUpdateTime comes from the local
  // clock.
  const int64_t now = UtcTicksNow();
  if (kind == Kind::Start) {
    ++_touchStartCount;
    // A start for a known identifier reuses its record, so an identifier has at most one entry and
    // Find has one answer.
    TouchData* d = Find(id);
    if (!d) {
      _touches.push_back({});
      d = &_touches.back();
      d->touch.fingerId = id;
    }
    d->touch.phase = TouchPhase::Began;
    d->touch.position = d->touch.rawPosition = p;
    d->touch.deltaPosition = {0, 0};
    d->lastPosition = p;
    d->lastUpdateTime = now;
    d->processed = false;
    Log::Info(fmt::format("Touch start: id={}, x={}, y={}", id, x, y));
    return;
  }
  // Counted before the lookup, so the totals include messages turned away for an unknown finger.
  const char* what = kind == Kind::Move ? "move" : kind == Kind::End ? "end" : "cancel";
  (kind == Kind::Move ? _touchMoveCount : kind == Kind::End ? _touchEndCount : _touchCancelCount)++;
  TouchData* d = Find(id);
  // A touch that already ended or was cancelled is over: a late or repeated message for it
  // must not bring it back (it would stay pressed for ever).
  if (!d || d->touch.phase == TouchPhase::Ended || d->touch.phase == TouchPhase::Canceled) {
    Log::Warning(fmt::format("Touch {} received for unknown identifier: {}", what, id));
    return;
  }
  // The delta must be taken before lastPosition moves on: from (100, 200) to (110, 195) it is (10,
  // -5).
  d->touch.deltaPosition = p - d->lastPosition;
  d->touch.position = d->touch.rawPosition = p;
  d->lastPosition = p;
  d->touch.phase = kind == Kind::Move  ? TouchPhase::Moved
                   : kind == Kind::End ? TouchPhase::Ended
                                       : TouchPhase::Canceled;
  d->lastUpdateTime = now;
  // Cleared so that the next FrameStep offers the new phase to the module before an ended touch
  // can be erased.
  d->processed = false;
  Log::Info(fmt::format("Touch {}: id={}, x={}, y={}", what, id, x, y));
}

// ---- the input source

bool NexaWebGLTouchInputOverride::TouchSupported() const { return _isWebGLPlatform; }
bool NexaWebGLTouchInputOverride::MousePresent() const { return !_isWebGLPlatform; }

// Ended and cancelled touches count until FrameStep erases them, which is how the module gets to
// see a release.
int NexaWebGLTouchInputOverride::TouchCount() const {
  return _isWebGLPlatform ? static_cast<int>(_touches.size()) : 0;
}

Touch NexaWebGLTouchInputOverride::GetTouch(int index) const {
  if (!_isWebGLPlatform) return Touch{};
  // A bad index gives a default Touch and a warning, so a caller should stay below TouchCount.
  if (index < 0 || index >= static_cast<int>(_touches.size())) {
    Log::Warning(fmt::format("GetTouch: index {} out of range, touchCount={}", index, _touches.size()));
    return Touch{};
  }
  const WebTouch& w = _touches[index].touch;
  Log::Debug(fmt::format("GetTouch: index={}, id={}, phase={}, position={}", index, w.fingerId,
                         PhaseName(w.phase), Position(w.position)));
  // Only these four fields reach the UI; pressure, radius and the others stay in the WebTouch.
  Touch t;
  t.fingerId = w.fingerId;
  t.position = w.position;
  t.deltaPosition = w.deltaPosition;
  t.phase = w.phase;
  return t;
}

// With the flag on, this and the mouse, axis and button queries below read as idle, which leaves
// touches as the only input of this source.
Vec2 NexaWebGLTouchInputOverride::MousePosition() const {
  return _isWebGLPlatform ? Vec2{0, 0} : UiInput::MousePosition();
}
bool NexaWebGLTouchInputOverride::GetMouseButton(int b) const {
  return !_isWebGLPlatform && UiInput::GetMouseButton(b);
}
bool NexaWebGLTouchInputOverride::GetMouseButtonDown(int b) const {
  return !_isWebGLPlatform && UiInput::GetMouseButtonDown(b);
}
bool NexaWebGLTouchInputOverride::GetMouseButtonUp(int b) const {
  return !_isWebGLPlatform && UiInput::GetMouseButtonUp(b);
}
float NexaWebGLTouchInputOverride::GetAxisRaw(const std::string& axis) const {
  return _isWebGLPlatform ? 0.f : UiInput::GetAxisRaw(axis);
}
bool NexaWebGLTouchInputOverride::GetButtonDown(const std::string& button) const {
  return !_isWebGLPlatform && UiInput::GetButtonDown(button);
}

// ---- host hooks: a browser build's page registers its touch listeners here; this build
// has no page, so they have nothing to do.

bool NexaWebGLTouchInputOverride::InitializeWebGLTouches(std::string& error) {
  error.clear();
  if (_isWebGLPlatform) {
    RegisterTouchCallbacks();
    NexaWebglTouchStaic();
  }
  return true;
}
void NexaWebGLTouchInputOverride::RegisterTouchCallbacks() {}
void NexaWebGLTouchInputOverride::NexaWebglTouchStaic() {}

std::string NexaWebGLTouchInputOverride::CountersLine() const {
  return fmt::format("Touch events: Start={}, Move={}, End={}, Cancel={}", _touchStartCount,
                     _touchMoveCount, _touchEndCount, _touchCancelCount);
}

void NexaWebGLTouchInputOverride::PrintTouchStats() const {
  Log::Info(std::string("Platform: ") + (_isWebGLPlatform ? "WebGL" : "Editor/Other"));
  Log::Info(CountersLine());
  Log::Info(fmt::format("Current touches: {}", _touches.size()));
  // The first number printed is the index GetTouch takes, not the finger's identifier.
  for (size_t i = 0; i < _touches.size(); ++i) {
    const WebTouch& w = _touches[i].touch;
    Log::Info(fmt::format("Touch {}: id={}, phase={}, position={}", i, w.fingerId,
                          PhaseName(w.phase), Position(w.position)));
  }
}

KM_REGISTER_COMPONENT(NexaWebGLTouchInputOverride);

}  // namespace km::game
