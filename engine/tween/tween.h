#pragma once
// Tweens: eased changes of a value over time, and sequences of them.
//
//   Tweens::Scale(form, 1.5f, 0.1f).SetUnscaled();
//   Tweens::To(group, &AlphaGroup::Alpha, &AlphaGroup::SetAlpha, 1.0f, 0.3f);
//   auto s = Tweens::Sequence();
//   s.Append(Tweens::Scale(form, 1.5f, 0.1f)).Append(Tweens::Scale(form, 1.0f, 0.1f));
//
// A tween starts playing at once and is updated once per frame after the routines and
// delayed calls (Stage::AfterUpdate), on scaled game time unless it is set unscaled (then
// it runs on real frame time and plays at time scale 0). Its start value is read when it
// starts, i.e. after its delay (inside a sequence: when the sequence reaches it). The ease
// of a tween defaults to kDefaultEase (OutQuad); a sequence's own ease (applied to its
// timeline) defaults to Linear, so its members keep their timing. A finished tween calls
// its completion callback once
// and is gone; its handle then reads inactive and every call on it does nothing.
//
// A tween bound to a target (transform tweens are bound to their entity; value tweens made
// from a component's member functions to that component; others with SetTarget) ends
// silently once the target is destroyed: no callback, nothing applied.
//
// Settings are made right after creation, before the first frame passes; a tween put into
// a sequence is driven by the sequence and its own time mode, tag and pausing are ignored.
#include <functional>
#include <string_view>
#include <type_traits>

#include "engine/core/entity.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/math/quat.h"
#include "engine/tween/ease.h"

namespace km {

class Engine;
class TweenService;

enum class LoopType {
  Restart,  // every loop plays from the start
  Yoyo,     // every other loop plays backwards
};

inline constexpr int kEndless = -1;

// A weak handle to a tween or sequence in the engine's tween service.
class TweenHandle {
 public:
  TweenHandle() = default;

  // Playing, paused or waiting for its delay; false once finished or killed.
  bool IsActive() const;
  bool IsPlaying() const;  // active and not paused
  void Pause();
  void Play();
  // Ends the tween; with `complete` it first jumps to its end values and calls the
  // completion callback (once).
  void Kill(bool complete = false);
  // Time played since it started, delay included, loops included.
  float Elapsed() const;
  // One loop, without the delay (a sequence: its members' span).
  float Duration() const;
  int CompletedLoops() const;

  bool operator==(const TweenHandle&) const = default;

  // Made by Tweens and the tween service.
  TweenHandle(TweenService* service, uint32_t index, uint32_t generation)
      : service_(service), index_(index), generation_(generation) {}

 protected:
  friend class TweenService;
  friend class TweenSequence;
  void SetEaseImpl(Ease ease);
  void SetDelayImpl(float seconds);
  void SetLoopsImpl(int count, LoopType type);
  void SetUnscaledImpl(bool unscaled);
  void SetTagImpl(std::string_view tag);
  void SetTargetImpl(std::weak_ptr<void> target);
  void OnCompleteImpl(std::function<void()> fn);
  void OnUpdateImpl(std::function<void()> fn);
  void OnStepCompleteImpl(std::function<void()> fn);

  TweenService* service_ = nullptr;
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

// The settings shared by tweens and sequences; each returns the handle for chaining.
template <class Self>
class TweenSettings : public TweenHandle {
 public:
  using TweenHandle::TweenHandle;
  Self& SetEase(Ease ease) { return SetEaseImpl(ease), self(); }
  Self& SetDelay(float seconds) { return SetDelayImpl(seconds), self(); }
  // `count` loops in all (kEndless: for ever); 1 is a single play.
  Self& SetLoops(int count, LoopType type = LoopType::Restart) {
    return SetLoopsImpl(count, type), self();
  }
  // Real frame time instead of scaled game time.
  Self& SetUnscaled(bool unscaled = true) { return SetUnscaledImpl(unscaled), self(); }
  // Groups tweens for Tweens::Pause / Play / Kill by tag.
  Self& SetTag(std::string_view tag) { return SetTagImpl(tag), self(); }
  Self& SetTarget(const Ref<Entity>& target) { return SetTargetImpl(target.Shared()), self(); }
  Self& SetTarget(const Ref<Component>& target) {
    return SetTargetImpl(target.Shared()), self();
  }
  // Once, when the last loop ends (or on Kill(true)).
  Self& OnComplete(std::function<void()> fn) { return OnCompleteImpl(std::move(fn)), self(); }
  // After every update that changed the values.
  Self& OnUpdate(std::function<void()> fn) { return OnUpdateImpl(std::move(fn)), self(); }
  // At the end of every loop.
  Self& OnStepComplete(std::function<void()> fn) {
    return OnStepCompleteImpl(std::move(fn)), self();
  }

 private:
  Self& self() { return static_cast<Self&>(*this); }
};

class Tween : public TweenSettings<Tween> {
 public:
  using TweenSettings::TweenSettings;
  Tween() = default;
};

class TweenSequence : public TweenSettings<TweenSequence> {
 public:
  using TweenSettings::TweenSettings;
  TweenSequence() = default;
  // At the end of what the sequence holds.
  TweenSequence& Append(const TweenHandle& member);
  // Together with the member appended or inserted last (same start time).
  TweenSequence& Join(const TweenHandle& member);
  TweenSequence& Insert(float atSeconds, const TweenHandle& member);
  TweenSequence& AppendInterval(float seconds);
  TweenSequence& AppendCallback(std::function<void()> fn);
  TweenSequence& InsertCallback(float atSeconds, std::function<void()> fn);
};

// Values a generic tween can carry, as up to four floats.
template <class T>
struct TweenValue;
template <>
struct TweenValue<float> {
  static constexpr int kSize = 1;
  static void Pack(float v, float* o) { o[0] = v; }
  static float Unpack(const float* i) { return i[0]; }
};
template <>
struct TweenValue<Vec2> {
  static constexpr int kSize = 2;
  static void Pack(Vec2 v, float* o) { o[0] = v.x, o[1] = v.y; }
  static Vec2 Unpack(const float* i) { return {i[0], i[1]}; }
};
template <>
struct TweenValue<Vec3> {
  static constexpr int kSize = 3;
  static void Pack(Vec3 v, float* o) { o[0] = v.x, o[1] = v.y, o[2] = v.z; }
  static Vec3 Unpack(const float* i) { return {i[0], i[1], i[2]}; }
};
template <>
struct TweenValue<Color> {
  static constexpr int kSize = 4;
  static void Pack(const Color& v, float* o) { o[0] = v.r, o[1] = v.g, o[2] = v.b, o[3] = v.a; }
  static Color Unpack(const float* i) { return {i[0], i[1], i[2], i[3]}; }
};

// Making tweens in the current engine, and acting on them by tag.
class Tweens {
 public:
  // ---- transforms (bound to the entity)
  static Tween Move(Entity* e, Vec3 to, float seconds);       // world position
  static Tween LocalMove(Entity* e, Vec3 to, float seconds);
  // One axis of the local position (0 x, 1 y, 2 z); the other two are left alone.
  static Tween LocalMoveAxis(Entity* e, int axis, float to, float seconds);
  static Tween LocalMoveX(Entity* e, float to, float s) { return LocalMoveAxis(e, 0, to, s); }
  static Tween LocalMoveY(Entity* e, float to, float s) { return LocalMoveAxis(e, 1, to, s); }
  static Tween LocalMoveZ(Entity* e, float to, float s) { return LocalMoveAxis(e, 2, to, s); }
  static Tween Scale(Entity* e, Vec3 to, float seconds);      // local scale
  static Tween Scale(Entity* e, float to, float seconds) { return Scale(e, Vec3{to, to, to}, seconds); }
  // To an absolute rotation (world or local) along the shortest way.
  static Tween Rotate(Entity* e, Quat to, float seconds);
  static Tween LocalRotate(Entity* e, Quat to, float seconds);
  // Turns by `degrees` about `axis` (in the entity's own space) from where it stands;
  // any angle, also several turns.
  static Tween RotateBy(Entity* e, Vec3 axis, float degrees, float seconds);

  // ---- any value, through a getter and a setter
  template <class T>
  static Tween To(std::function<T()> get, std::function<void(const T&)> set, const T& to,
                  float seconds) {
    using V = TweenValue<T>;
    float end[4] = {};
    V::Pack(to, end);
    return MakeValue(
        V::kSize, [get = std::move(get)](float* out) { V::Pack(get(), out); },
        [set = std::move(set)](const float* in) { set(V::Unpack(in)); }, end, seconds, {});
  }
  // Through a component's own getter and setter; bound to the component.
  //   Tweens::To(slider, &Slider::Value, &Slider::SetValue, 1.0f, 0.5f)
  template <class C, class B, class T, class Arg>
  static Tween To(C* target, T (B::*get)() const, void (B::*set)(Arg),
                  std::type_identity_t<std::remove_cvref_t<T>> to, float seconds) {
    static_assert(std::is_base_of_v<B, C>, "the getter and setter must be the target's own");
    using V = TweenValue<std::remove_cvref_t<T>>;
    float end[4] = {};
    V::Pack(to, end);
    std::weak_ptr<void> bound;
    if (target) bound = target->SharedFromThis();
    return MakeValue(
        V::kSize, [target, get](float* out) { V::Pack((target->*get)(), out); },
        [target, set](const float* in) { (target->*set)(V::Unpack(in)); }, end, seconds,
        std::move(bound));
  }

  static TweenSequence Sequence();

  // ---- by tag, over every active tween and sequence with that tag
  static void Pause(std::string_view tag);
  static void Play(std::string_view tag);
  static void Kill(std::string_view tag, bool complete = false);
  static void KillAll(bool complete = false);
  static int ActiveCount();

 private:
  static Tween MakeValue(int size, std::function<void(float*)> get,
                         std::function<void(const float*)> set, const float* end,
                         float seconds, std::weak_ptr<void> target);
};

}  // namespace km
