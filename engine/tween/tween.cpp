/*
 * Implements the handles, the sequence builder and the factories as a thin layer over nodes held
 * by a TweenService. A factory allocates a node in the current engine's service and returns its
 * index and generation; each later handle call resolves that pair again, so a stale handle falls
 * through to a no-op or a zero result. Setters only write node fields, and the sequence calls
 * place members on a timeline through AddMember. Advancing time is left to the service.
 */
#include "engine/tween/tween.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/tween/tween_node.h"

namespace km {

namespace {
TweenService& Current() { return TweenService::Of(Engine::Current()); }
// Turns NaN and infinities into 0, so a bad number does not spread through the time sums.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
}  // namespace

// ---- handles

#define KM_TWEEN_NODE(n)                                                              \
  TweenService::Node* n = service_ ? service_->Resolve(index_, generation_) : nullptr; \
  if (!n) return

bool TweenHandle::IsActive() const {
  return service_ && service_->Resolve(index_, generation_) != nullptr;
}

// Climbs to the outermost sequence, because a member's own paused flag does not count.
bool TweenHandle::IsPlaying() const {
  auto* n = service_ ? service_->Resolve(index_, generation_) : nullptr;
  if (!n) return false;
  while (n->parent != TweenService::kNone) n = &service_->At(n->parent);
  return !n->paused;
}

void TweenHandle::Pause() {
  KM_TWEEN_NODE(n);
  if (n->parent != TweenService::kNone) return Log::Warning("tween: pause the sequence, not its member");
  n->paused = true;
}

void TweenHandle::Play() {
  KM_TWEEN_NODE(n);
  n->paused = false;
}

// Members are refused since their sequence drives them. Resolve has just confirmed the generation,
// so the bare index is enough for the service.
void TweenHandle::Kill(bool complete) {
  KM_TWEEN_NODE(n);
  if (n->parent != TweenService::kNone) return Log::Warning("tween: kill the sequence, not its member");
  service_->Kill(index_, complete);
}

float TweenHandle::Elapsed() const {
  auto* n = service_ ? service_->Resolve(index_, generation_) : nullptr;
  if (!n) return 0;
  // A member is placed by its sequence, so its last timeline position is used; a negative one
  // reads as 0.
  return n->parent == TweenService::kNone ? n->elapsed : std::max(0.0f, n->lastTime);
}

float TweenHandle::Duration() const {
  auto* n = service_ ? service_->Resolve(index_, generation_) : nullptr;
  return n ? n->duration : 0.0f;
}

int TweenHandle::CompletedLoops() const {
  auto* n = service_ ? service_->Resolve(index_, generation_) : nullptr;
  if (!n) return 0;
  // The running loop is not counted until the tween finishes: with `loop` at 2 this reads 2, then
  // 3 once `finished` is set.
  return n->loop + (n->finished ? 1 : 0);
}

void TweenHandle::SetEaseImpl(Ease ease) {
  KM_TWEEN_NODE(n);
  n->ease = ease;
}

void TweenHandle::SetDelayImpl(float seconds) {
  KM_TWEEN_NODE(n);
  n->delay = std::max(0.0f, Finite(seconds));
}

void TweenHandle::SetLoopsImpl(int count, LoopType type) {
  KM_TWEEN_NODE(n);
  // Every negative count becomes kEndless, and 0 is raised to a single play.
  n->loops = count < 0 ? kEndless : std::max(1, count);
  n->loopType = type;
}

void TweenHandle::SetUnscaledImpl(bool unscaled) {
  KM_TWEEN_NODE(n);
  n->unscaled = unscaled;
}

void TweenHandle::SetTagImpl(std::string_view tag) {
  KM_TWEEN_NODE(n);
  // Copies the text, so the caller's view need not outlive this call.
  n->tag.assign(tag);
}

void TweenHandle::SetTargetImpl(std::weak_ptr<void> target) {
  KM_TWEEN_NODE(n);
  n->target = std::move(target);
  // An expired weak_ptr looks the same as one never set, so this flag records that a target was
  // given.
  n->bound = true;
  // An empty target is already gone: the tween ends at its first update.
}

// The node has one slot for each kind of callback; setting it again replaces the earlier function.
void TweenHandle::OnCompleteImpl(std::function<void()> fn) {
  KM_TWEEN_NODE(n);
  n->onComplete = std::move(fn);
}

void TweenHandle::OnUpdateImpl(std::function<void()> fn) {
  KM_TWEEN_NODE(n);
  n->onUpdate = std::move(fn);
}

void TweenHandle::OnStepCompleteImpl(std::function<void()> fn) {
  KM_TWEEN_NODE(n);
  n->onStepComplete = std::move(fn);
}

// ---- sequences

TweenSequence& TweenSequence::Append(const TweenHandle& member) {
  // IsActive has to come first, because At takes an index with no generation to check. For an
  // inactive sequence the 0 is unused, since Insert returns at once.
  return Insert(IsActive() ? service_->At(index_).duration : 0.0f, member);
}

TweenSequence& TweenSequence::Join(const TweenHandle& member) {
  return Insert(IsActive() ? service_->At(index_).lastAt : 0.0f, member);
}

TweenSequence& TweenSequence::Insert(float at, const TweenHandle& member) {
  if (!IsActive()) return *this;
  // Indexes mean something only within one service, so a member from another one would name the
  // wrong node.
  if (!member.IsActive() || member.service_ != service_) {
    Log::Error("tween: cannot put a finished or foreign tween into a sequence");
    return *this;
  }
  service_->AddMember(index_, member.index_, at);
  return *this;
}

TweenSequence& TweenSequence::AppendInterval(float seconds) {
  if (!IsActive()) return *this;
  auto& n = service_->At(index_);
  // Only the end moves, with no node made: after a 2 second span, an interval of 0.5 makes the
  // next Append start at 2.5. `lastAt` stays, so Join still lines up with the previous member.
  n.duration += std::max(0.0f, Finite(seconds));
  return *this;
}

TweenSequence& TweenSequence::AppendCallback(std::function<void()> fn) {
  return InsertCallback(IsActive() ? service_->At(index_).duration : 0.0f, std::move(fn));
}

TweenSequence& TweenSequence::InsertCallback(float at, std::function<void()> fn) {
  if (!IsActive()) return *this;
  // A callback is a member of zero length whose completion runs `fn`. The check above comes before
  // this so that no node is allocated without a sequence to own it.
  uint32_t c = service_->Allocate(TweenService::Kind::Callback, 0);
  service_->At(c).onComplete = std::move(fn);
  service_->AddMember(index_, c, at);
  return *this;
}

// ---- making tweens

namespace {
Tween MakeVec3(TweenService::Kind kind, Entity* e, Vec3 to, float seconds);
}

Tween Tweens::MakeValue(int size, std::function<void(float*)> get,
                        std::function<void(const float*)> set, const float* end, float seconds,
                        std::weak_ptr<void> target) {
  TweenService& s = Current();
  uint32_t i = s.Allocate(TweenService::Kind::Value, seconds);
  auto& n = s.At(i);
  n.size = size;
  n.get = std::move(get);
  n.set = std::move(set);
  // Slots beyond `size` are zeroed without reading `end`. `from` holds the end value only until
  // the real start value is read.
  for (int k = 0; k < 4; ++k) n.from[k] = n.to[k] = k < size ? end[k] : 0.0f;
  // The plain getter and setter form of To passes an empty target. It must stay unbound, or the
  // tween would end at its first update.
  if (!target.expired()) {
    n.target = std::move(target);
    n.bound = true;
  }
  return Tween(&s, i, n.generation);
}

Tween Tweens::Move(Entity* e, Vec3 to, float s) { return MakeVec3(TweenService::Kind::Move, e, to, s); }
Tween Tweens::LocalMove(Entity* e, Vec3 to, float s) {
  return MakeVec3(TweenService::Kind::LocalMove, e, to, s);
}
Tween Tweens::Scale(Entity* e, Vec3 to, float s) { return MakeVec3(TweenService::Kind::Scale, e, to, s); }

Tween Tweens::LocalMoveAxis(Entity* e, int axis, float to, float seconds) {
  TweenService& s = Current();
  uint32_t i;
  // The handle below is built from `i` even when this returns null, so MakeTransform has to set
  // `i` in both cases.
  auto* n = s.MakeTransform(TweenService::Kind::LocalMoveAxis, e, seconds, i);
  if (n) {
    // An axis outside 0 to 2 falls back to x. The single end value goes in slot 0 whichever axis
    // is chosen.
    n->axis = axis < 0 || axis > 2 ? 0 : axis;
    n->to[0] = to;
  }
  return Tween(&s, i, s.At(i).generation);
}

Tween Tweens::Rotate(Entity* e, Quat to, float seconds) {
  TweenService& s = Current();
  uint32_t i;
  if (auto* n = s.MakeTransform(TweenService::Kind::Rotate, e, seconds, i)) n->qTo = to.Normalized();
  return Tween(&s, i, s.At(i).generation);
}

Tween Tweens::LocalRotate(Entity* e, Quat to, float seconds) {
  TweenService& s = Current();
  uint32_t i;
  if (auto* n = s.MakeTransform(TweenService::Kind::LocalRotate, e, seconds, i)) n->qTo = to.Normalized();
  return Tween(&s, i, s.At(i).generation);
}

Tween Tweens::RotateBy(Entity* e, Vec3 axis, float degrees, float seconds) {
  TweenService& s = Current();
  uint32_t i;
  if (auto* n = s.MakeTransform(TweenService::Kind::RotateBy, e, seconds, i)) {
    Vec3 a = axis.Normalized();
    // An axis that normalizes to zero gives no direction to turn about, so up is used.
    n->rotationAxis = a == Vec3{} ? Vec3::Up() : a;
    // Kept as an angle because a quaternion cannot tell 720 degrees from 0.
    n->degrees = Finite(degrees);
  }
  return Tween(&s, i, s.At(i).generation);
}

namespace {
// Shared by Move, LocalMove and Scale, which differ only in the kind they pass.
Tween MakeVec3(TweenService::Kind kind, Entity* e, Vec3 to, float seconds) {
  TweenService& s = Current();
  uint32_t i;
  if (auto* n = s.MakeTransform(kind, e, seconds, i)) {
    n->to[0] = to.x, n->to[1] = to.y, n->to[2] = to.z;
  }
  return Tween(&s, i, s.At(i).generation);
}
}  // namespace

TweenSequence Tweens::Sequence() {
  TweenService& s = Current();
  uint32_t i = s.Allocate(TweenService::Kind::Sequence, 0);
  return TweenSequence(&s, i, s.At(i).generation);
}

// The tag calls look up the current engine's service each time, whereas a handle stays with the
// service it was made in.
void Tweens::Pause(std::string_view tag) { Current().PauseTag(tag); }
void Tweens::Play(std::string_view tag) { Current().PlayTag(tag); }
void Tweens::Kill(std::string_view tag, bool complete) { Current().KillTag(tag, complete); }
void Tweens::KillAll(bool complete) { Current().KillAll(complete); }
int Tweens::ActiveCount() { return Current().ActiveCount(); }

}  // namespace km
