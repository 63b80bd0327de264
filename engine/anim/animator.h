#pragma once
// Plays an AnimatorController on its entity: holds the parameter values, the current state
// and the time in it, fires the transitions whose conditions hold, and applies the current
// state's clip to the entities below it.
//
//   auto* anim = entity->GetComponent<Animator>();   // controller "Animators/MenuScreens"
//   anim->SetBool("Menu", true);                     // the next update moves to "Menu"
//   if (anim->IsInState("Menu")) ...
//   anim->stateEntered.AddListener([](const std::string& state) { ... });
//
// Each update the time in the state advances (scaled, or unscaled for menus that play while
// the game is paused), then transitions are checked: those from any state first, then those
// of the current state, in file order; the first that holds is taken. A change of a
// parameter is seen by the next update, and a chain of transitions whose conditions all
// hold is followed within one update (at most one step per state, so a loop cannot hang
// the frame). Triggers reset when a transition uses them. Transitions are immediate (no
// cross-fade). Updating allocates nothing.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/assets/registry.h"
#include "engine/core/event.h"

namespace km {

class Animator : public Component {
 public:
  KM_COMPONENT(Animator)
  AssetPath controller;       // "Animators/<Name>"; loaded when the component is made
  bool unscaledTime = false;  // advance on real time (plays at time scale 0)
  float speed = 1;            // multiplies every state's speed

  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;
  void OnUpdate() override;

  // Replaces the controller: parameters back to their defaults, the default state entered.
  void SetController(std::shared_ptr<const AnimatorController> c);
  const AnimatorController* Controller() const { return controller_.get(); }

  // Parameters by name (an unknown name is logged once and ignored) or by index (from
  // ParameterIndex, for code that sets them every frame).
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name) { SetBool(name, true); }
  void ResetTrigger(std::string_view name) { SetBool(name, false); }
  int ParameterIndex(std::string_view name) const;
  void SetBool(int index, bool value);
  bool GetBool(int index) const;

  // The current state: its name ("" without a controller), index, time in it (seconds of
  // state time, after speed) and normalized time (time / length; keeps growing past 1 on a
  // state that does not loop; 0 for a still state).
  const std::string& CurrentState() const;
  int CurrentStateIndex() const { return state_; }
  bool IsInState(std::string_view name) const { return CurrentState() == name; }
  float StateTime() const { return stateTime_; }
  float NormalizedTime() const;
  // Jumps to a state now, without a transition (unknown names are logged).
  void Play(std::string_view state);
  // Advances by `seconds` of state time and takes transitions, as one update does.
  void Advance(float seconds);
  // Looks for the clip targets again (after entities below were added or replaced).
  void Rebind();

  // Called with the state's name each time a state is entered (the default one included).
  Event<const std::string&> stateEntered;

 private:
  struct Binding {
    Ref<Entity> target;
    AnimProperty property = AnimProperty::Active;
    float defaultValue = 0;
    float lastWritten = 0;
    bool written = false;
    bool animated = false;  // by the current state
  };
  // Per state: for each of its tracks, the binding it drives (-1: target missing).
  struct StateTracks {
    std::vector<int> bindings;
  };

  void Enter(int state);
  bool TakeTransition();
  bool Holds(const AnimTransition& t) const;
  void ApplyClip();
  void Write(Binding& b, float value);
  int BindingFor(const std::string& path, AnimProperty property);
  void WarnUnknown(std::string_view name) const;

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<bool> values_;
  int state_ = -1;
  float stateTime_ = 0;
  std::vector<Binding> bindings_;
  std::vector<StateTracks> stateTracks_;
  mutable std::vector<std::string> warned_;
};

// Shows its targets while the animator is in one of the named states and hides them in
// every other state: the screens of a menu driven by its animator. Listens to the animator,
// so a target may be the entity this component sits on.
class AnimatorStateObjects : public Component {
 public:
  KM_COMPONENT(AnimatorStateObjects)
  Ref<Animator> animator;
  std::vector<std::string> states;
  std::vector<Ref<Entity>> targets;  // empty: this component's own entity

  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;
  // Sets the targets' active flags for `state`.
  void Apply(const std::string& state);

 private:
  bool listening_ = false;
};

}  // namespace km
