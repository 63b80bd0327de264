/*
 * Runs a controller's state machine on an entity and writes the current state's clip values into
 * the entities it names. SetController resolves every track to a shared binding (entity plus
 * property) and enters the default state; after that OnUpdate feeds time to Advance, which applies
 * the clip and then follows transitions through Enter. Bindings remember the value found when they
 * were made, so a state can restore what it does not animate. AnimatorStateObjects hangs on the
 * stateEntered event and switches entities on or off by state name.
 */
#include "engine/anim/animator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/ui_rect.h"

namespace km {

namespace {

// CurrentState returns a reference, so the empty name needs storage that outlives the call.
const std::string kNoState;

// The property's value on `e` now; false when `e` has nothing for it to drive.
bool ReadProperty(Entity& e, AnimProperty p, float& out) {
  Transform& t = e.transform();
  switch (p) {
    case AnimProperty::Active: out = e.ActiveSelf() ? 1.f : 0.f; return true;
    case AnimProperty::Alpha:
      if (auto* g = e.GetComponent<AlphaGroup>()) {
        out = g->Alpha();
        return true;
      }
      return false;
    case AnimProperty::AnchoredX:
    case AnimProperty::AnchoredY:
      if (auto* r = e.GetComponent<UiRect>()) {
        out = p == AnimProperty::AnchoredX ? r->anchoredPosition.x : r->anchoredPosition.y;
        return true;
      }
      return false;
    case AnimProperty::PositionX: out = t.LocalPosition().x; return true;
    case AnimProperty::PositionY: out = t.LocalPosition().y; return true;
    case AnimProperty::PositionZ: out = t.LocalPosition().z; return true;
    case AnimProperty::RotationX: out = t.LocalEulerAngles().x; return true;
    case AnimProperty::RotationY: out = t.LocalEulerAngles().y; return true;
    case AnimProperty::RotationZ: out = t.LocalEulerAngles().z; return true;
    // One number stands for all three axes: x is read here, and WriteProperty sets x, y and z
    // alike.
    case AnimProperty::Scale: out = t.LocalScale().x; return true;
  }
  return false;
}

// Counterpart of ReadProperty. A component that has gone since binding is skipped silently.
void WriteProperty(Entity& e, AnimProperty p, float v) {
  Transform& t = e.transform();
  switch (p) {
    // Tracks are interpolated floats, so the flag flips halfway between a 0 key and a 1 key.
    case AnimProperty::Active: e.SetActive(v > 0.5f); return;
    case AnimProperty::Alpha:
      if (auto* g = e.GetComponent<AlphaGroup>()) g->SetAlpha(v);
      return;
    case AnimProperty::AnchoredX:
      if (auto* r = e.GetComponent<UiRect>()) r->anchoredPosition.x = v;
      return;
    case AnimProperty::AnchoredY:
      if (auto* r = e.GetComponent<UiRect>()) r->anchoredPosition.y = v;
      return;
    case AnimProperty::PositionX:
    case AnimProperty::PositionY:
    case AnimProperty::PositionZ: {
      // Read, change one axis, write back: tracks on the other axes keep their values.
      Vec3 pos = t.LocalPosition();
      (p == AnimProperty::PositionX ? pos.x : p == AnimProperty::PositionY ? pos.y : pos.z) = v;
      t.SetLocalPosition(pos);
      return;
    }
    case AnimProperty::RotationX:
    case AnimProperty::RotationY:
    case AnimProperty::RotationZ: {
      Vec3 deg = t.LocalEulerAngles();
      (p == AnimProperty::RotationX ? deg.x : p == AnimProperty::RotationY ? deg.y : deg.z) = v;
      t.SetLocalEulerAngles(deg);
      return;
    }
    case AnimProperty::Scale: t.SetLocalScale({v, v, v}); return;
  }
}

}  // namespace

void Animator::VisitFields(FieldVisitor& v) {
  v.Field("controller", controller);
  v.Field("unscaledTime", unscaledTime);
  v.Field("speed", speed);
}

void Animator::OnCreate() {
  // A controller already set from code wins over the one named in the field.
  if (controller.Empty() || controller_) return;
  if (auto c = AnimatorController::Load(controller.path)) SetController(std::move(c));
  else Log::Error(fmt::format("Animator on {}: no controller, the animator stays still",
                              entity().Path()));
}

void Animator::OnUpdate() {
  double dt = unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  Advance(static_cast<float>(dt));
}

void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
  controller_ = std::move(c);
  // Everything derived from the old controller goes first, since its indices mean nothing in the
  // new one. With a null controller or no states, state_ stays -1 and Advance does nothing.
  state_ = -1;
  stateTime_ = 0;
  values_.clear();
  bindings_.clear();
  stateTracks_.clear();
  if (!controller_) return;
  for (const auto& p : controller_->Parameters()) values_.push_back(p.defaultValue);
  // Must come before Enter, which indexes stateTracks_. The default state is clamped into range:
  // index 7 of 3 states becomes 2.
  Rebind();
  if (!controller_->States().empty())
    Enter(std::clamp(controller_->DefaultState(), 0,
                     static_cast<int>(controller_->States().size()) - 1));
}

// Finds or makes the binding for one track; an empty path means the animator's own entity. Tracks
// of different states that drive the same property share one binding, and with it one default and
// one last written value. Returns -1 when there is nothing to drive.
int Animator::BindingFor(const std::string& path, AnimProperty property) {
  Entity* target = path.empty() ? &entity() : entity().Find(path);
  if (!target) {
    Log::Warning(fmt::format("Animator on {}: no entity \"{}\" to animate", entity().Path(), path));
    return -1;
  }
  for (size_t i = 0; i < bindings_.size(); ++i)
    if (bindings_[i].target.Get() == target && bindings_[i].property == property)
      return static_cast<int>(i);
  Binding b;
  if (!ReadProperty(*target, property, b.defaultValue)) {
    Log::Warning(fmt::format("Animator on {}: \"{}\" has nothing for {} to drive",
                             entity().Path(), path, AnimPropertyName(property)));
    return -1;
  }
  b.target = Ref<Entity>(target);
  b.property = property;
  bindings_.push_back(b);
  return static_cast<int>(bindings_.size()) - 1;
}

void Animator::Rebind() {
  if (!controller_) return;
  // Defaults are read afresh, so a call in mid-play takes the values of that moment as the new
  // defaults. A failed track still stores its -1, which keeps each list parallel to the state's
  // tracks.
  bindings_.clear();
  stateTracks_.assign(controller_->States().size(), {});
  for (size_t s = 0; s < controller_->States().size(); ++s)
    for (const auto& track : controller_->States()[s].tracks)
      stateTracks_[s].bindings.push_back(BindingFor(track.path, track.property));
}

void Animator::Write(Binding& b, float value) {
  // An unchanged value is not written again, so a change made by other code stays until the clip's
  // value moves.
  if (b.written && b.lastWritten == value) return;
  Entity* e = b.target.Get();
  if (!e) return;
  WriteProperty(*e, b.property, value);
  b.lastWritten = value;
  b.written = true;
}

// The order matters: mark what the new state animates, restore the rest, apply the clip at time 0,
// and only then tell the listeners, who thus see the state already in place.
void Animator::Enter(int state) {
  state_ = state;
  stateTime_ = 0;
  for (auto& b : bindings_) b.animated = false;
  for (int i : stateTracks_[state].bindings)
    if (i >= 0) bindings_[i].animated = true;
  // For example, if the last state faded a group to 0 and this one has no alpha track for it, the
  // group returns to its bound alpha. With the option off it would stay at 0.
  if (controller_->WriteDefaults())
    for (auto& b : bindings_)
      if (!b.animated) Write(b, b.defaultValue);
  ApplyClip();
  stateEntered.Invoke(controller_->States()[state].name);
}

void Animator::ApplyClip() {
  const AnimState& st = controller_->States()[state_];
  float t = stateTime_;
  // A looping clip of 2 s at time 5 is sampled at 1. The length check avoids fmod by zero, which
  // is NaN. Without looping, Evaluate holds the last key.
  if (st.loop && st.length > 0) t = std::fmod(t, st.length);
  const auto& tracks = stateTracks_[state_].bindings;
  for (size_t i = 0; i < tracks.size(); ++i)
    if (tracks[i] >= 0) Write(bindings_[tracks[i]], st.tracks[i].Evaluate(t));
}

// All conditions must match; an empty list passes. A negative exitTime means none is set.
bool Animator::Holds(const AnimTransition& t) const {
  for (const auto& c : t.conditions)
    if (values_[c.parameter] != c.value) return false;
  if (t.exitTime >= 0) {
    const AnimState& st = controller_->States()[state_];
    // The exit time counts in clip lengths: 0.75 of a 2 s state is reached at 1.5 s. Since
    // stateTime_ is not wrapped, 2 means two full loops.
    if (stateTime_ < t.exitTime * st.length) return false;
  }
  return true;
}

bool Animator::TakeTransition() {
  const auto& all = controller_->Transitions();
  const AnimTransition* taken = nullptr;
  for (const auto& t : all)
    if (t.from < 0 && (t.to != state_ || t.canTransitionToSelf) && Holds(t)) {
      taken = &t;
      break;
    }
  if (!taken)
    for (const auto& t : all)
      if (t.from == state_ && Holds(t)) {
        taken = &t;
        break;
      }
  if (!taken) return false;
  // Triggers are cleared before Enter, so one set again by a stateEntered listener survives.
  // Triggers the taken transition does not use stay pending.
  for (const auto& c : taken->conditions)
    if (controller_->Parameters()[c.parameter].type == AnimParamType::Trigger)
      values_[c.parameter] = false;
  Enter(taken->to);
  return true;
}

void Animator::Advance(float seconds) {
  if (!controller_ || state_ < 0) return;
  if (!(seconds > 0)) seconds = 0;  // NaN and negative frames stand still
  stateTime_ += seconds * controller_->States()[state_].speed * speed;
  // The clip is applied at the advanced time before any transition is checked. Time left over is
  // not carried on, as Enter starts at 0.
  ApplyClip();
  size_t hops = controller_->States().size();
  // The work is done in the loop's condition. With 3 states, at most 3 transitions are followed
  // per update.
  for (size_t i = 0; i < hops && TakeTransition(); ++i) {
  }
}

void Animator::Play(std::string_view name) {
  int s = controller_ ? controller_->StateIndex(name) : -1;
  if (s < 0) {
    Log::Warning(fmt::format("Animator on {}: no state \"{}\" to play", entity().Path(), name));
    return;
  }
  // Enters even the current state again, restarting it at 0, and leaves pending triggers alone.
  Enter(s);
}

// Remembers each reported name, so a call made every frame logs once; the list is mutable because
// GetBool is const.
void Animator::WarnUnknown(std::string_view name) const {
  for (const auto& w : warned_)
    if (w == name) return;
  warned_.emplace_back(name);
  Log::Warning(fmt::format("Animator on {}: no parameter \"{}\"", entity().Path(), name));
}

int Animator::ParameterIndex(std::string_view name) const {
  return controller_ ? controller_->ParameterIndex(name) : -1;
}

void Animator::SetBool(std::string_view name, bool value) {
  int i = ParameterIndex(name);
  if (i < 0) return WarnUnknown(name);
  values_[i] = value;
}

bool Animator::GetBool(std::string_view name) const {
  int i = ParameterIndex(name);
  if (i < 0) {
    WarnUnknown(name);
    return false;
  }
  return values_[i];
}

void Animator::SetBool(int index, bool value) {
  // An index out of range, such as the -1 from ParameterIndex, is ignored without a warning,
  // unlike the version by name.
  if (index >= 0 && index < static_cast<int>(values_.size())) values_[index] = value;
}

bool Animator::GetBool(int index) const {
  return index >= 0 && index < static_cast<int>(values_.size()) && values_[index];
}

const std::string& Animator::CurrentState() const {
  return controller_ && state_ >= 0 ? controller_->States()[state_].name : kNoState;
}

float Animator::NormalizedTime() const {
  if (!controller_ || state_ < 0) return 0;
  float len = controller_->States()[state_].length;
  // The time is not wrapped for looping states either: 5 s into a 2 s loop gives 2.5.
  return len > 0 ? stateTime_ / len : 0;
}

KM_REGISTER_COMPONENT(Animator);

void AnimatorStateObjects::VisitFields(FieldVisitor& v) {
  v.Field("animator", animator);
  v.Field("states", states);
  v.Field("targets", targets);
}

void AnimatorStateObjects::OnCreate() {
  Animator* a = animator.Get();
  if (!a) {
    Log::Warning(fmt::format("AnimatorStateObjects on {}: no animator", entity().Path()));
    return;
  }
  // Keeps a second OnCreate from adding a second listener. The callback goes through a Ref, not
  // `this`, because the animator may outlive this component.
  if (!listening_) {
    listening_ = true;
    Ref<AnimatorStateObjects> self(this);
    a->stateEntered.AddListener([self](const std::string& state) {
      if (auto* s = self.Get()) s->Apply(state);
    });
  }
  // The animator may have entered its default state before the listener was added, so catch up
  // now; otherwise the first event does it.
  if (a->CurrentStateIndex() >= 0) Apply(a->CurrentState());
}

void AnimatorStateObjects::Apply(const std::string& state) {
  bool show = std::find(states.begin(), states.end(), state) != states.end();
  if (targets.empty()) {
    entity().SetActive(show);
    return;
  }
  for (auto& t : targets)
    if (Entity* e = t.Get()) e->SetActive(show);
}

KM_REGISTER_COMPONENT(AnimatorStateObjects);

}  // namespace km
