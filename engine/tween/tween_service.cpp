/*
 * Runs tweens from a chunked pool of records addressed by index. Allocate takes a free index and
 * lists it in roots_. Once per frame Update adds the frame's time to the live, unpaused top-level
 * records and calls Goto, which turns time into a loop and a progress for Render. Render writes to
 * the target or, for a sequence, calls PlaceMembers, which calls Goto on the members in turn.
 * Callbacks may kill tweens in the middle of this, so killing sets a flag and Collect releases the
 * records later, once updating_ is off.
 */
#include "engine/tween/tween_service.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/tween/tween_node.h"

namespace km {

TweenService::TweenService(Engine& engine) : engine_(engine) {
  Reserve(kChunk);
  engine_.AddStageHook(Stage::AfterUpdate, [this] {
    const TimeState& t = engine_.time();
    Update(float(t.deltaTime), float(t.unscaledDeltaTime));
  });
}

TweenService::~TweenService() = default;

TweenService& TweenService::Of(Engine& engine) {
  if (auto* s = engine.GetService<TweenService>()) return *s;
  return engine.EmplaceService<TweenService>(engine);
}

// Index 600 is slot 88 of chunk 2. The range is not checked, so callers pass an index the pool has
// handed out. Chunks stay in place when the pool grows, so a Node& stays valid while callbacks
// make new tweens.
TweenService::Node& TweenService::At(uint32_t i) const { return chunks_[i / kChunk][i % kChunk]; }

// Release raises the generation, so a handle to a reused record fails here; a record marked dead
// fails even before its release.
TweenService::Node* TweenService::Resolve(uint32_t index, uint32_t generation) const {
  if (index >= count_) return nullptr;
  Node& n = At(index);
  if (!n.inUse || n.dead || n.generation != generation) return nullptr;
  return &n;
}

// Grows by whole chunks, so asking for 300 gives 512. Indices are pushed highest first so that the
// lowest is handed out first.
void TweenService::Reserve(size_t count) {
  while (count_ < count) {
    chunks_.push_back(std::make_unique<Node[]>(kChunk));
    for (uint32_t k = kChunk; k-- > 0;) free_.push_back(count_ + k);
    count_ += kChunk;
  }
  if (roots_.capacity() < count_) roots_.reserve(count_);
}

uint32_t TweenService::Allocate(Kind kind, float seconds) {
  if (free_.empty()) Reserve(count_ + kChunk);
  uint32_t i = free_.back();
  free_.pop_back();
  Node& n = At(i);
  uint32_t generation = n.generation;
  n.inUse = true;
  n.dead = n.paused = n.started = n.finished = n.unscaled = n.bound = n.ending = false;
  n.kind = kind;
  n.ease = kind == Kind::Sequence ? Ease::Linear : kDefaultEase;
  n.loopType = LoopType::Restart;
  n.loops = 1;
  n.loop = 0;
  n.duration = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
  n.delay = n.elapsed = 0;
  n.lastTime = -1;
  n.parent = kNone;
  n.entity = nullptr;
  n.lastAt = 0;
  n.generation = generation;
  roots_.push_back(i);
  return i;
}

TweenHandle TweenService::Handle(uint32_t i) const { return TweenHandle(const_cast<TweenService*>(this), i, At(i).generation); }

TweenService::Node* TweenService::MakeTransform(Kind kind, Entity* e, float seconds,
                                                uint32_t& index) {
  index = Allocate(kind, seconds);
  Node& n = At(index);
  if (!e) {
    Log::Error("tween: no entity to move; the tween does nothing");
    MarkDead(index);
    return nullptr;
  }
  n.entity = e;
  n.target = e->SharedFromThis();
  // An expired weak pointer can't tell a lost target from one never set; this flag can.
  n.bound = true;
  return &n;
}

// The delay counts once, not per loop: delay 0.5, duration 2 and 3 loops span 6.5 seconds.
float TweenService::Span(const Node& n) const {
  int loops = n.loops == kEndless ? 1 : n.loops;
  return n.delay + n.duration * float(loops);
}

void TweenService::AddMember(uint32_t s, uint32_t m, float at) {
  Node& seq = At(s);
  Node& member = At(m);
  bool cycle = false;
  // Walks from the sequence up through its parents; if the member were among them, placing would
  // recurse without end.
  for (uint32_t p = s; p != kNone; p = At(p).parent) cycle = cycle || p == m;
  if (cycle || member.parent != kNone) {
    Log::Error("tween: a tween can sit in one sequence only, and not in itself; ignored");
    return;
  }
  if (member.started) Log::Warning("tween: a playing tween was put into a sequence; it restarts there");
  if (member.loops == kEndless) {
    Log::Warning("tween: an endless tween inside a sequence plays one loop");
  }
  // From here Update skips the record and its sequence drives it; the next Collect drops it from
  // roots_.
  member.parent = s;
  member.lastTime = -1;
  member.elapsed = 0;
  at = std::isfinite(at) ? std::max(0.0f, at) : 0.0f;
  seq.members.push_back({m, at});
  seq.lastAt = at;
  seq.duration = std::max(seq.duration, at + Span(member));
}

// Goto calls this once, at the first placing past the delay, so a tween starts from where its
// target is then. Rewind keeps these values for replays.
void TweenService::Capture(uint32_t i) {
  Node& n = At(i);
  switch (n.kind) {
    case Kind::Value:
      if (n.get) n.get(n.from);
      break;
    case Kind::Move: {
      Vec3 p = n.entity->transform().Position();
      n.from[0] = p.x, n.from[1] = p.y, n.from[2] = p.z;
      break;
    }
    case Kind::LocalMove: {
      Vec3 p = n.entity->transform().LocalPosition();
      n.from[0] = p.x, n.from[1] = p.y, n.from[2] = p.z;
      break;
    }
    case Kind::LocalMoveAxis:
      n.from[0] = n.entity->transform().LocalPosition()[n.axis];
      break;
    case Kind::Scale: {
      Vec3 s = n.entity->transform().LocalScale();
      n.from[0] = s.x, n.from[1] = s.y, n.from[2] = s.z;
      break;
    }
    case Kind::Rotate: n.qFrom = n.entity->transform().Rotation(); break;
    case Kind::LocalRotate:
    case Kind::RotateBy: n.qFrom = n.entity->transform().LocalRotation(); break;
    case Kind::Sequence:
    case Kind::Callback: break;
  }
}

void TweenService::Render(uint32_t i, float progress) {
  Node& n = At(i);
  if (n.kind == Kind::Sequence) {
    PlaceMembers(i, Evaluate(n.ease, progress) * n.duration);
    return;
  }
  if (n.kind == Kind::Callback) return;
  // A callback earlier in this placing (a loop's end) may have destroyed the target at once.
  if (n.bound && n.target.expired()) {
    MarkDead(i);
    return;
  }
  // Unclamped on purpose: back easing overshoots its end.
  float e = progress <= 0 ? 0.0f : progress >= 1 ? 1.0f : Evaluate(n.ease, progress);
  float v[4];
  for (int k = 0; k < 4; ++k) v[k] = n.from[k] + (n.to[k] - n.from[k]) * e;
  Transform* t = n.entity ? &n.entity->transform() : nullptr;
  switch (n.kind) {
    case Kind::Value:
      if (n.set) n.set(v);
      break;
    case Kind::Move: t->SetPosition({v[0], v[1], v[2]}); break;
    case Kind::LocalMove: t->SetLocalPosition({v[0], v[1], v[2]}); break;
    case Kind::LocalMoveAxis: {
      Vec3 p = t->LocalPosition();
      p[n.axis] = v[0];
      t->SetLocalPosition(p);
      break;
    }
    case Kind::Scale: t->SetLocalScale({v[0], v[1], v[2]}); break;
    case Kind::Rotate: t->SetRotation(SlerpUnclamped(n.qFrom, n.qTo, e)); break;
    case Kind::LocalRotate: t->SetLocalRotation(SlerpUnclamped(n.qFrom, n.qTo, e)); break;
    case Kind::RotateBy:
      // Built from the start rotation each time, so errors don't add up, and by angle, so 720
      // degrees makes two full turns.
      t->SetLocalRotation(n.qFrom * Quat::AngleAxis(n.degrees * e, n.rotationAxis));
      break;
    case Kind::Sequence:
    case Kind::Callback: break;
  }
}

void TweenService::RewindMembers(uint32_t i) {
  for (size_t k = At(i).members.size(); k-- > 0;) Rewind(At(i).members[k].index);
}

// Puts the start values back without calling onUpdate, onStepComplete or onComplete. A record that
// has not started has changed nothing and is left alone.
void TweenService::Rewind(uint32_t i) {
  Node& n = At(i);
  if (n.dead || !n.started) return;
  if (n.kind == Kind::Sequence) RewindMembers(i);
  else Render(i, 0);
  n.finished = false;
  n.loop = 0;
  n.lastTime = 0;
}

void TweenService::PlaceMembers(uint32_t i, float position) {
  // Members the position went back before go to their start, the latest first, so
  // members sharing a value leave it as the earliest one began.
  const size_t count = At(i).members.size();
  for (size_t k = count; k-- > 0;) {
    Member m = At(i).members[k];
    if (position < m.at && At(m.index).lastTime > 0) Rewind(m.index);
  }
  for (size_t k = 0; k < count; ++k) {
    // Copied by value: a callback run by Goto may add members and reallocate the vector.
    Member m = At(i).members[k];
    if (position < m.at) continue;
    Node& member = At(m.index);
    if (member.dead) continue;
    float local = position - m.at;
    float span = Span(member);
    // Without this skip a finished member would write its end value and call onUpdate at every
    // later placing.
    if (member.finished && local >= span && member.lastTime >= span) continue;
    Goto(m.index, local);
    if (At(i).dead) return;
  }
}

bool TweenService::Goto(uint32_t i, float t) {
  Node& n = At(i);
  if (n.dead) return true;
  if (n.bound && n.target.expired()) {
    MarkDead(i);  // the target is gone: end without a word
    return true;
  }
  const float previous = n.lastTime;
  n.lastTime = t;
  if (t < n.delay) {
    // Moved back from play into the delay: restore the start values. Rewind sets lastTime to 0, so
    // t is stored again.
    if (n.started && previous > n.delay) Rewind(i), n.lastTime = t;
    return false;
  }
  if (!n.started) {
    n.started = true;
    Capture(i);
  }
  const float d = n.duration;
  const float played = t - n.delay;
  int loop;
  float progress;
  bool done = false;
  if (d <= 0) {
    done = true;
    loop = n.loops == kEndless ? 0 : std::max(1, n.loops) - 1;
    progress = 1;
  } else {
    // Duration 2 and played 5 give q = 2.5: loop 2, progress 0.5. With loops = 2 that is past the
    // end, so it becomes loop 1 at progress 1, done.
    const float q = played / d;
    const float whole = std::floor(q);
    // Capped because converting a float beyond int's range is undefined.
    loop = whole > 1e9f ? int(1e9f) : int(whole);
    progress = q - whole;
    if (n.loops != kEndless && loop >= n.loops) {
      done = true;
      loop = n.loops - 1;
      progress = 1;
    }
  }
  // Loops ended since the last placing: a sequence plays each one out (its members'
  // callbacks fire), and restarts from its beginning.
  for (int guard = 0; n.loop < loop && guard < 1000; ++guard) {
    if (n.kind == Kind::Sequence) {
      bool backwards = n.loopType == LoopType::Yoyo && (n.loop % 2 == 1);
      Render(i, backwards ? 0.0f : 1.0f);
      if (n.dead) return true;
      if (n.loopType == LoopType::Restart) RewindMembers(i);
    }
    ++n.loop;
    if (n.onStepComplete) n.onStepComplete();
    if (n.dead) return true;
  }
  // Needed after a jump back to an earlier loop, or when the guard stopped the catching up.
  n.loop = loop;
  n.lastTime = t;
  // Two yoyo loops end on loop 1 at progress 1, flipped to 0: back at the start.
  if (n.loopType == LoopType::Yoyo && loop % 2 == 1) progress = 1 - progress;
  Render(i, progress);
  if (n.dead) return true;
  if (n.onUpdate) n.onUpdate();
  if (n.dead) return true;
  if (!done) n.finished = false;  // a member played back from its end
  // The catching up above stops short of the final loop, so its step is reported here. `finished`
  // keeps a member placed past its end again from completing twice.
  if (done && !n.finished) {
    n.finished = true;
    if (n.onStepComplete) n.onStepComplete();
    if (n.dead) return true;
    if (n.onComplete) n.onComplete();
  }
  return done;
}

void TweenService::Update(float scaled, float unscaled) {
  // Holds Collect off, so callbacks can kill tweens without roots_ being compacted under this
  // loop.
  updating_ = true;
  const size_t count = roots_.size();  // tweens made during the update start next frame
  for (size_t k = 0; k < count; ++k) {
    uint32_t i = roots_[k];
    Node& n = At(i);
    if (n.dead || n.paused || n.parent != kNone) continue;
    n.elapsed += n.unscaled ? unscaled : scaled;
    if (Goto(i, n.elapsed)) MarkDead(i);
  }
  updating_ = false;
  Collect();
}

void TweenService::MarkDead(uint32_t i) {
  Node& n = At(i);
  n.dead = true;
  for (const Member& m : n.members) MarkDead(m.index);
}

// Releases members along with their sequence. `parent` stays set, so a released member that
// Collect meets later in the same pass is dropped, not released twice.
void TweenService::Release(uint32_t i) {
  Node& n = At(i);
  for (const Member& m : n.members) Release(m.index);
  n.members.clear();
  n.onComplete = nullptr;
  n.onUpdate = nullptr;
  n.onStepComplete = nullptr;
  n.get = nullptr;
  n.set = nullptr;
  n.target.reset();
  n.tag.clear();
  n.inUse = false;
  n.dead = true;
  ++n.generation;
  free_.push_back(i);
}

void TweenService::Collect() {
  if (updating_) return;
  size_t out = 0;
  for (size_t k = 0; k < roots_.size(); ++k) {
    uint32_t i = roots_[k];
    Node& n = At(i);
    if (n.parent != kNone) continue;  // now driven by its sequence
    if (n.dead) {
      Release(i);
      continue;
    }
    roots_[out++] = i;
  }
  roots_.resize(out);
}

void TweenService::Kill(uint32_t i, bool complete) {
  Node& n = At(i);
  if (n.dead || n.ending) return;  // a callback of the ending tween killing it again
  n.ending = true;
  if (complete) {
    // An endless tween ends where its current loop would.
    if (n.loops == kEndless) n.loops = n.loop + 1;
    // If an endless tween is in loop 3, loops has just become 4 and the span is the delay plus
    // four durations, so Goto finishes that loop and fires the completion callbacks.
    Goto(i, Span(n));
    if (n.dead) return;
  }
  MarkDead(i);
  Collect();
}

int TweenService::ActiveCount() const {
  int c = 0;
  for (uint32_t i : roots_) {
    const Node& n = At(i);
    if (!n.dead && n.parent == kNone) ++c;
  }
  return c;
}

// Update tests the flag on top-level records, and `elapsed` stands still meanwhile, so PlayTag
// resumes at the same point.
void TweenService::PauseTag(std::string_view tag) {
  for (uint32_t i : roots_)
    if (At(i).tag == tag) At(i).paused = true;
}

void TweenService::PlayTag(std::string_view tag) {
  for (uint32_t i : roots_)
    if (At(i).tag == tag) At(i).paused = false;
}

void TweenService::KillTag(std::string_view tag, bool complete) {
  // Saved because this may run from a callback inside Update; Collect then returns at once below
  // and Update's own call does the releasing.
  bool wasUpdating = updating_;
  updating_ = true;  // collect once, after the loop
  for (size_t k = 0; k < roots_.size(); ++k) {
    uint32_t i = roots_[k];
    if (!At(i).dead && At(i).parent == kNone && At(i).tag == tag) Kill(i, complete);
  }
  updating_ = wasUpdating;
  Collect();
}

void TweenService::KillAll(bool complete) {
  bool wasUpdating = updating_;
  updating_ = true;
  for (size_t k = 0; k < roots_.size(); ++k) {
    uint32_t i = roots_[k];
    // Members die with their sequence, so killing the top-level records is enough.
    if (!At(i).dead && At(i).parent == kNone) Kill(i, complete);
  }
  updating_ = wasUpdating;
  Collect();
}

}  // namespace km
