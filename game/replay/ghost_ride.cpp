/*
 * Shows a recorded ride as a half-transparent bike beside the player. On the first update after
 * the session has taken a step, OnUpdate fixes the start time and Build copies the player's meshes
 * into nodes of the ghost's own. From then on each update turns the physics time into a step
 * count, and Show poses the nodes from the recording and sets the opacity. Build stores the wheel
 * and chassis rest values relative to the bike's body, so Show needs the player only for the
 * distance.
 */
#include "game/replay/ghost_ride.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/physics/wheel_collider.h"
#include "game/replay/replay_session.h"
#include "game/replay/ride_pose.h"
#include "game/ride/motorcycle_controller.h"

namespace km::game::replay {

namespace {

// Divides by component and keeps a component whose divisor is almost 0: (2, 2, 2) by (2, 4, 0)
// gives (1, 0.5, 2).
Vec3 Divided(Vec3 a, Vec3 b) {
  auto d = [](float x, float y) { return std::fabs(y) > 1e-6f ? x / y : x; };
  return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}

bool Within(const Entity* e, const std::vector<Entity*>& set) {
  return std::find(set.begin(), set.end(), e) != set.end();
}

}  // namespace

// Call this before the first update builds the ghost, since Build picks the bike model from
// ride_.bike.
void GhostRide::SetRide(ReplayFile ride) { ride_ = std::move(ride); }

// Creates a node under `parent` with the pose `source` has as seen from `frame`. `frame` belongs
// to the player's bike and `parent` to the ghost, so the part sits on the ghost as it sits on the
// player.
Entity* GhostRide::Node(const char* name, Entity* parent, Transform& source, Transform& frame) {
  Entity* n = engine().CreateEntity(name, parent);
  n->transform().SetLocalPosition(frame.InverseTransformPoint(source.Position()));
  n->transform().SetLocalRotation(frame.Rotation().Inverse() * source.Rotation());
  n->transform().SetLocalScale(Divided(source.LossyScale(), frame.LossyScale()));
  return n;
}

// Every mesh shown under `from` (and the ghost's bike model, shown or not), as a plain mesh of
// the ghost's colours under `node`, in the pose it has in `frame`.
void GhostRide::CopyParts(Entity& from, Transform& frame, Entity* node, const std::vector<Entity*>& skip) {
  // Starts with the children: a mesh on `from` itself is not copied. The copies all hang directly
  // under `node`, because their poses are taken relative to `frame` and need no chain of parents.
  for (const auto& child : from.Children()) {
    Entity& c = *child;
    // Leaves out the entity together with everything below it.
    if (Within(&c, skip)) continue;
    if (MeshRenderer* src = c.GetComponent<MeshRenderer>(); src && src->Enabled() && c.ActiveSelf()) {
      Entity* e = Node(c.Name().c_str(), node, c.transform(), frame);
      MeshRenderer* r = e->AddComponent<MeshRenderer>();
      r->primitive = src->primitive;
      r->SetMesh(src->SharedMesh());
      r->texture = src->texture;
      r->textureTiling = src->textureTiling;
      r->smoothness = src->smoothness * 0.5f;
      const Color k = src->color;
      // Halfway to the tint: a channel of 1.0 with a tint of 0.4 becomes 0.7.
      r->color = {k.r + (kTint.r - k.r) * 0.5f, k.g + (kTint.g - k.g) * 0.5f, k.b + (kTint.b - k.b) * 0.5f, kAlpha};
      // A faint glow of the tint keeps the ghost readable in shade and at night.
      r->emission = kTint * 0.3f;
      r->emissionIntensity = 1;
      r->castShadows = false;
      r->receiveShadows = false;
      parts_.emplace_back(r);
    }
    // A hidden child ends the descent, but `from` is not tested, which lets Build copy a bike
    // model that is switched off on the player.
    if (c.ActiveSelf()) CopyParts(c, frame, node, skip);
  }
}

// Takes the look and the rest pose from the player's bike once; later calls return at once. The
// chassis, both wheels and both colliders are required and checked before any node is created,
// while the handlebar and fender may be missing.
bool GhostRide::Build(KestrelMotorcycleController& player) {
  if (built_) return true;
  Entity* chassis = player.chassis.Get();
  Entity* frontWheel = player.FrontWheelTransform.Get();
  Entity* rearWheel = player.RearWheelTransform.Get();
  WheelCollider* frontCollider = player.FrontWheelCollider.Get();
  WheelCollider* rearCollider = player.RearWheelCollider.Get();
  if (!chassis || !frontWheel || !rearWheel || !frontCollider || !rearCollider) {
    Log::Warning("the ghost ride has no bike to take its look from");
    return false;
  }
  Transform& body = player.transform();
  playerBody_ = Ref<Entity>(&player.entity());
  // The root takes over the body's pose and scale, so values measured relative to the body also
  // fit under the ghost.
  transform().SetPositionAndRotation(body.Position(), body.Rotation());
  transform().SetLocalScale(body.LossyScale());
  Transform& root = transform();

  // The bike model the ghost's ride was ridden on, whichever the player has now.
  Entity* models[4] = {player.bike1.Get(), player.bike2.Get(), player.bike3.Get(), player.bike4.Get()};
  // A recorded bike outside 0 to 3 falls back to the first model.
  const int chosen = ride_.bike >= 0 && ride_.bike <= 3 ? ride_.bike : 0;
  std::vector<Entity*> others;
  for (int i = 0; i < 4; ++i)
    if (i != chosen && models[i]) others.push_back(models[i]);
  Entity* handlebar = player.SteeringHandlebar.Get();
  Entity* fender = player.Fender.Get();
  std::vector<Entity*> apart = others;  // drawn by nodes of their own, or not at all
  for (Entity* e : {frontWheel, rearWheel, handlebar, fender})
    if (e) apart.push_back(e);

  // A pose holds only pitch and lean, so the yaw the chassis has at rest is kept to complete its
  // rotation in Show.
  chassisRest_ = chassis->transform().LocalRotation();
  chassisYaw_ = chassisRest_.EulerAngles().y;
  chassis_ = Node("Chassis", &entity(), chassis->transform(), body);
  // The chassis's own meshes, the chosen model's even when the player rides another.
  std::vector<Entity*> skip = apart;
  if (models[chosen]) {
    // The chosen model is copied by its own call, as it may be hidden; skipping it in the general
    // pass keeps it from being drawn twice.
    skip.push_back(models[chosen]);
    CopyParts(*models[chosen], chassis->transform(), chassis_, {});
  }
  CopyParts(*chassis, chassis->transform(), chassis_, skip);

  auto wheel = [&](Wheel& w, Entity* visible, WheelCollider& collider, const char* name) {
    Transform& wt = collider.transform();
    // The suspension's upper end in the body's space. Show measures the wheel's drop from here
    // along `up`.
    w.origin = body.InverseTransformPoint(wt.TransformPoint(collider.center));
    w.up = body.Rotation().Inverse() * wt.Up();
    w.rotation = body.Rotation().Inverse() * wt.Rotation();
    w.travel = collider.suspensionDistance;
    w.node = engine().CreateEntity(name, &entity());
    w.node->transform().SetLocalScale(Divided(visible->transform().LossyScale(), body.LossyScale()));
    CopyParts(*visible, visible->transform(), w.node, {});
  };
  wheel(front_, frontWheel, *frontCollider, "FrontWheel");
  wheel(rear_, rearWheel, *rearCollider, "RearWheel");
  if (handlebar) {
    handlebar_ = Node("Handlebar", chassis_, handlebar->transform(), chassis->transform());
    CopyParts(*handlebar, handlebar->transform(), handlebar_, {});
  }
  if (fender) {
    fender_ = Node("Fender", &entity(), fender->transform(), body);
    CopyParts(*fender, fender->transform(), fender_, {});
  }
  nodes_.clear();
  // The handlebar is not listed because it is a child of the chassis node and is shown and hidden
  // with it.
  for (Entity* n : {chassis_, front_.node, rear_.node, fender_})
    if (n) nodes_.push_back(n);
  (void)root;
  built_ = true;
  SetAlpha(0);
  return true;
}

void GhostRide::SetAlpha(float a) {
  // Small changes are dropped without moving alpha_, so they add up: from 0.300, a step to 0.304
  // is skipped and the next to 0.308 is applied.
  if (std::fabs(a - alpha_) < 0.005f) return;
  alpha_ = a;
  const bool show = a > 0.01f;
  if (show != shown_) {
    shown_ = show;
    for (Entity* n : nodes_) n->SetActive(show);
  }
  if (!show) return;
  for (const Ref<MeshRenderer>& r : parts_)
    if (MeshRenderer* m = r.Get()) m->color.a = a;
}

// Poses the ghost for `steps` finished physics steps and `fraction` of the next. Before the first
// step, without poses or before Build it is hidden.
void GhostRide::Show(long long steps, float fraction) {
  const size_t n = ride_.poses.size();
  if (!built_ || n == 0 || steps <= 0) return SetAlpha(0);
  // After step k the player's bike is drawn between its poses after steps k-1 and k (0-based
  // k-2, k-1); the ghost's, from the same steps of its ride.
  const size_t cur = size_t(steps - 1);
  RidePose p;
  float endFade = 1;
  if (cur < n) {
    const RidePose& b = ride_.poses[cur];
    // With 5 steps taken, cur is 4 and the pose lies between entries 3 and 4. The first step has
    // no earlier entry and is shown as it is.
    p = cur == 0 ? b : Blend(ride_.poses[cur - 1], b, fraction);
  } else {
    p = ride_.poses[n - 1];
    // Past the end the last pose stands still and fades. With 100 poses of 0.02 s, step 101 at
    // fraction 0.5 gives (1 + 0.5) * 0.02 = 0.03 s.
    double after = (double(cur - n + 1) + fraction) * ride_.fixedDelta;
    endFade = float(std::max(0.0, 1.0 - after / kEndFadeSeconds));
  }
  transform().SetPositionAndRotation(p.position, p.rotation);
  const Quat lean = Quat::Euler(p.pitch, chassisYaw_, p.lean);
  chassis_->transform().SetLocalRotation(lean);
  auto place = [](Wheel& w, float compression, float spin, float steer) {
    // An uncompressed wheel hangs the full travel below the origin; with travel 0.2 and
    // compression 0.05 it hangs 0.15 below.
    Vec3 at = w.origin - w.up * (w.travel - compression);
    w.node->transform().SetLocalPosition(at);
    w.node->transform().SetLocalRotation(w.rotation * Quat::Euler(spin, steer, 0));
    return at;
  };
  Vec3 frontAt = place(front_, p.frontCompression, p.frontSpin, p.steer);
  place(rear_, p.rearCompression, p.rearSpin, 0);
  // The steering without the wheel's spin, for the parts that turn with the fork but do not roll.
  const Quat turned = front_.rotation * Quat::Euler(0, p.steer, 0);
  // The chassis node above it is already turned by `lean`; the inverse cancels that, leaving
  // exactly `turned` relative to the root.
  if (handlebar_) handlebar_->transform().SetLocalRotation(lean.Inverse() * turned);
  if (fender_) {
    // Adding the whole travel back leaves origin + up * compression, so the fender rises and falls
    // with the wheel.
    fender_->transform().SetLocalPosition(frontAt + front_.up * front_.travel);
    fender_->transform().SetLocalRotation(turned);
  }
  float nearFade = 1;
  if (Entity* player = playerBody_.Get()) {
    float d = (player->transform().Position() - p.position).Length();
    // Invisible up to kFadeNear from the player, full from kFadeFar, and in between in proportion
    // to the distance.
    nearFade = Clamp01((d - kFadeNear) / (kFadeFar - kFadeNear));
  }
  SetAlpha(kAlpha * nearFade * endFade);
}

void GhostRide::OnUpdate() {
  // The ghost starts with the player's ride: its step count is the recording's (or, under a
  // replay, the player's).
  ReplaySession* session = engine().GetService<ReplaySession>();
  const TimeState& t = engine().time();
  if (!started_) {
    if (!session || session->mode() == ReplaySession::Mode::Off || session->StepsTaken() == 0)
      return;
    started_ = true;
    // Counts back to the ride's start: with 2 steps taken at a fixed time of 10.00 and 0.02 s a
    // step, the start is 9.96, and at 10.04 the ghost is at step 4.
    startFixedTime_ = t.fixedTime - double(session->StepsTaken()) * t.fixedDeltaTime;
  }
  if (!built_) {
    auto* bike = engine().FindObjectOfType<KestrelMotorcycleController>();
    if (!bike || !Build(*bike)) {
      // Without a usable bike the ghost switches itself off instead of trying again on each
      // update.
      entity().SetActive(false);
      return;
    }
  }
  // Rounded, because the division can land just below a whole number: 2.9999 must count as step 3,
  // not 2.
  long long steps = std::llround((t.fixedTime - startFixedTime_) / t.fixedDeltaTime);
  Show(steps, float(t.StepFraction()));
}

}  // namespace km::game::replay
