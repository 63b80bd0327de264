#pragma once
// An animation-state machine's description: named states, boolean and trigger parameters,
// and transitions between states guarded by conditions on the parameters and by the time
// spent in the state. Each state may carry a clip: tracks that set properties of entities
// below the animator (active flag, alpha, UI position, transform) over the state's time.
//
// A controller is plain data, shared by every animator that plays it. It is read from an
// asset ("Animators/MenuScreens" -> Animators/MenuScreens.anim.json, format in
// docs/animation.md)
// or built in code:
//
//   auto c = std::make_shared<AnimatorController>();
//   c->AddBool("Menu");
//   int idle = c->AddState("Idle"), menu = c->AddState("Menu");
//   c->AddTransition(idle, menu).conditions.push_back({c->ParameterIndex("Menu"), true});
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace km {

enum class AnimParamType { Bool, Trigger };

struct AnimParameter {
  std::string name;
  AnimParamType type = AnimParamType::Bool;
  bool defaultValue = false;
};

// What a track drives on its target entity.
enum class AnimProperty {
  Active,            // the entity's own active flag (value > 0.5)
  Alpha,             // the AlphaGroup's alpha on the entity
  AnchoredX,         // UiRect anchoredPosition.x
  AnchoredY,         // UiRect anchoredPosition.y
  PositionX, PositionY, PositionZ,  // local position
  RotationX, RotationY, RotationZ,  // local Euler angles, degrees
  Scale,             // uniform local scale
};

// Keys (time in seconds, value), in increasing time; linear between keys, held outside.
struct AnimTrack {
  std::string path;  // entity path below the animator's entity; "" is the entity itself
  AnimProperty property = AnimProperty::Active;
  std::vector<std::pair<float, float>> keys;
  float Evaluate(float t) const;
};

struct AnimState {
  std::string name;
  float length = 0;  // seconds; the clip's last key when not given; 0: a still state
  bool loop = false;
  float speed = 1;
  std::vector<AnimTrack> tracks;
};

struct AnimCondition {
  int parameter = -1;
  bool value = true;  // the parameter must equal this (triggers: must be set)
};

struct AnimTransition {
  int from = -1;  // -1: from any state
  int to = -1;
  std::vector<AnimCondition> conditions;  // all must hold
  // Fraction of the state's length after which the transition may fire (1 = the end);
  // negative: no exit time, the conditions alone decide.
  float exitTime = -1;
  bool canTransitionToSelf = false;  // only for transitions from any state
};

class AnimatorController {
 public:
  // Parses the controller asset at `path` (".anim.json" added). Null on any error (logged with
  // the file and the place).
  static std::shared_ptr<const AnimatorController> Load(const std::string& path);
  // Parses controller text; `name` stands for the file in messages.
  static std::shared_ptr<const AnimatorController> Parse(std::string_view text,
                                                          const std::string& name);

  int AddBool(std::string name, bool defaultValue = false);
  int AddTrigger(std::string name);
  int AddState(std::string name, float length = 0, bool loop = false);
  AnimTransition& AddTransition(int from, int to);

  // -1 when there is no such parameter or state.
  int ParameterIndex(std::string_view name) const;
  int StateIndex(std::string_view name) const;

  const std::vector<AnimParameter>& Parameters() const { return parameters_; }
  const std::vector<AnimState>& States() const { return states_; }
  std::vector<AnimState>& MutableStates() { return states_; }
  const std::vector<AnimTransition>& Transitions() const { return transitions_; }
  int DefaultState() const { return defaultState_; }
  void SetDefaultState(int s) { defaultState_ = s; }
  // Properties a state does not animate go back to the value they had when the animator
  // bound them (on), or keep what the last state left (off).
  bool WriteDefaults() const { return writeDefaults_; }
  void SetWriteDefaults(bool on) { writeDefaults_ = on; }

 private:
  std::vector<AnimParameter> parameters_;
  std::vector<AnimState> states_;
  std::vector<AnimTransition> transitions_;
  int defaultState_ = 0;
  bool writeDefaults_ = true;
};

// The property name used in controller files ("active", "alpha", "anchoredPosition.x" ...).
const char* AnimPropertyName(AnimProperty p);
std::optional<AnimProperty> AnimPropertyFromName(std::string_view name);

}  // namespace km
