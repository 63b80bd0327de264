#pragma once
// The touch input of a browser build: the host page forwards its touch events as text
// messages ("identifier,clientX,clientY,timeStamp") to the object named after the UI event
// dispatcher ("UiEventSystem"), and this component, installed as the source of the UI's
// standard input module, turns them into touches that press the same UI buttons a mouse
// presses.
//
// This build is not a browser build: the platform flag is false, and the component only
// keeps itself unique, names its object and leaves the module on the engine's default
// input, so the mouse and fingers behave exactly as without it. The whole touch path stays
// behind the flag (a test turns it on with ForceBrowserPlatform before the component wakes).
// The host page sends positions in the game's screen pixels from the bottom left.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/registry.h"
#include "engine/ui/standalone_input_module.h"
#include "engine/ui/ui_input.h"

namespace km::game {

// The engine touch record as the browser path fills it.
struct WebTouch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position, deltaPosition, rawPosition;
  float pressure = 1, maximumPossiblePressure = 1;
  enum class Type { Direct, Indirect, Stylus } type = Type::Direct;
  int tapCount = 1;
  float radius = 1, radiusVariance = 0.1f;
  float altitudeAngle = 0, azimuthAngle = 0;
  float deltaTime = 0;
};

struct TouchData {
  WebTouch touch;
  Vec2 lastPosition;
  int64_t lastUpdateTime = 0;  // UTC ticks (100 ns since 0001-01-01) of the last event
  bool processed = false;      // the input module has seen its current phase
};

class NexaWebGLTouchInputOverride : public Component, public UiInput {
 public:
  KM_COMPONENT(NexaWebGLTouchInputOverride)
  // The name the component gives its object: the UI event dispatcher's.
  static constexpr const char* kObjectName = "UiEventSystem";

  // True only on a browser build (never on this one, unless a test forced it).
  static bool BrowserBuild();
  // For tests of the browser path: the flag the next component to wake takes.
  static void ForceBrowserPlatform(bool on);

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  bool OnMessage(const std::string& method, const std::string& text) override;

  // ---- the host's messages: text forms, and the typed forms they parse into
  void OnWebGLTouchStart(const std::string& data);
  void OnWebGLTouchMove(const std::string& data);
  void OnWebGLTouchEnd(const std::string& data);
  void OnWebGLTouchCancel(const std::string& data);
  void OnWebGLTouchStart(int identifier, float x, float y, int64_t timeStamp);
  void OnWebGLTouchMove(int identifier, float x, float y, int64_t timeStamp);
  void OnWebGLTouchEnd(int identifier, float x, float y, int64_t timeStamp);
  void OnWebGLTouchCancel(int identifier, float x, float y, int64_t timeStamp);

  // ---- the input source the UI reads
  bool TouchSupported() const override;
  bool MousePresent() const override;
  int TouchCount() const override;
  Touch GetTouch(int index) const override;
  Vec2 MousePosition() const override;
  bool GetMouseButton(int button) const override;
  bool GetMouseButtonDown(int button) const override;
  bool GetMouseButtonUp(int button) const override;
  float GetAxisRaw(const std::string& axis) const override;
  bool GetButtonDown(const std::string& button) const override;

  // ---- hooks into the browser host (nothing off a browser build)
  bool InitializeWebGLTouches(std::string& error);
  void RegisterTouchCallbacks();
  void NexaWebglTouchStaic();
  bool GetIsWebGL() const { return _isWebGLPlatform; }
  void PrintTouchStats() const;

  // One frame of the browser path: touches ended or cancelled in an earlier frame go, then
  // the module turns the rest into UI input. Run in the input stage.
  void FrameStep();

  bool IsLive() const;
  const std::vector<TouchData>& Touches() const { return _touches; }
  int StartCount() const { return _touchStartCount; }
  int MoveCount() const { return _touchMoveCount; }
  int EndCount() const { return _touchEndCount; }
  int CancelCount() const { return _touchCancelCount; }

 private:
  enum class Kind { Start, Move, End, Cancel };
  void Parse(Kind kind, const std::string& data);
  void Handle(Kind kind, int identifier, float x, float y, int64_t timeStamp);
  TouchData* Find(int identifier);
  std::string CountersLine() const;

  std::vector<TouchData> _touches;
  Ref<StandaloneInputModule> _standaloneInputModule;
  bool _isInitialized = false;
  int _touchStartCount = 0, _touchMoveCount = 0, _touchEndCount = 0, _touchCancelCount = 0;
  bool _isWebGLPlatform = false;
  bool installed_ = false;
  Engine::HookId hook_ = 0;
};

}  // namespace km::game
