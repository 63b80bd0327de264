#include "game/ride/ik_limb.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"

namespace km::game {

KM_REGISTER_COMPONENT(IKLimb);

void IKLimb::VisitFields(FieldVisitor& v) {
  v.Field("upperArm", upperArm);
  v.Field("forearm", forearm);
  v.Field("hand", hand);
  v.Field("target", target);
  v.Field("elbowTarget", elbowTarget);
  v.Field("IsEnabled", IsEnabled);
  v.Field("debug", debug);
  v.Field("transition", transition);
  v.Field("idleOptimization", idleOptimization);
  v.Field("handRotationPolicy", handRotationPolicy);
}

namespace {
bool IsAncestorOf(const Entity* a, const Entity* e) {
  for (const Entity* p = e; p; p = p->Parent())
    if (p == a) return true;
  return false;
}
}  // namespace

void IKLimb::OnStart() {
  Entity *up = upperArm.Get(), *fore = forearm.Get(), *hd = hand.Get(), *el = elbowTarget.Get();
  if (!up || !fore || !hd || !el) {
    Log::Error("IKLimb on \"" + entity().Path() + "\": needs" + (up ? "" : " upperArm") +
               (fore ? "" : " forearm") + (hd ? "" : " hand") + (el ? "" : " elbowTarget") +
               "; the limb is left as animated");
    return;
  }
  // Each solve moves this object to the upper arm: above the limb it would carry the limb.
  if (IsAncestorOf(&entity(), up)) {
    Log::Error("IKLimb on \"" + entity().Path() +
               "\": the component's object holds the limb; put it on an object of its own");
    return;
  }
  int policy = int(handRotationPolicy);
  if (policy < 0 || policy > 2) {
    Log::Error("IKLimb on \"" + entity().Path() + "\": no hand rotation policy " +
               std::to_string(policy) + "; keeping the local rotation");
    handRotationPolicy = HandRotations::KeepLocalRotation;
  }
  upperArmStartRotation = up->transform().Rotation();
  forearmStartRotation = fore->transform().Rotation();
  handStartRotation = hd->transform().Rotation();
  elbowTargetRelativeStartPosition = el->transform().Position() - up->transform().Position();
  Entity* u = engine().CreateEntity("upperArmAxisCorrection", &entity());
  Entity* f = engine().CreateEntity("forearmAxisCorrection", u);
  Entity* h = engine().CreateEntity("handAxisCorrection", f);
  upperArmAxisCorrection = Ref<Entity>(u);
  forearmAxisCorrection = Ref<Entity>(f);
  handAxisCorrection = Ref<Entity>(h);
  lastUpperArmPosition = up->transform().Position() + Vec3{0, 5, 0};
  ready_ = true;
}

void IKLimb::OnDestroy() {
  if (Entity* u = upperArmAxisCorrection.Get()) Destroy(u);
}

void IKLimb::OnLateUpdate() {
  if (IsEnabled && ready_) Solve();
}

void IKLimb::Solve() {
  Entity *up = upperArm.Get(), *fore = forearm.Get(), *hd = hand.Get(), *el = elbowTarget.Get();
  Entity *cu = upperArmAxisCorrection.Get(), *cf = forearmAxisCorrection.Get(),
         *ch = handAxisCorrection.Get();
  if (!up || !fore || !hd || !el || !cu || !cf || !ch) return;  // gone since start
  Entity* tg = target.Get();
  if (!tg) {
    targetRelativeStartPosition = Vec3{};
    return;
  }
  Transform &U = up->transform(), &F = fore->transform(), &H = hd->transform();
  Transform &T = tg->transform(), &E = el->transform();
  if (targetRelativeStartPosition == Vec3{}) targetRelativeStartPosition = T.Position() - U.Position();

  const Vec3 upperAt = U.Position(), targetAt = T.Position(), elbowAt = E.Position();
  if (idleOptimization && upperAt == lastUpperArmPosition && targetAt == lastTargetPosition &&
      elbowAt == lastElbowTargetPosition)
    return;
  lastUpperArmPosition = upperAt;
  lastTargetPosition = targetAt;
  lastElbowTargetPosition = elbowAt;
  ++solves_;

  // The elbow's angle off the line to the target (law of cosines). A target beyond reach
  // counts as just within it; on the upper arm itself (or with no upper bone) the limb
  // points straight, so no NaN comes out of the division or the arccos.
  const float a = Distance(upperAt, F.Position());
  const float b = Distance(F.Position(), H.Position());
  const float d = std::min(Distance(upperAt, targetAt), a + b - 0.0001f);
  float cosine = 1;
  if (d > 1e-6f && a > 1e-6f) cosine = std::clamp((a * a - b * b + d * d) / (2 * d) / a, -1.0f, 1.0f);
  const float angle = std::acos(cosine);

  // Saved: the goal objects and the bones as animated.
  const Vec3 savedTarget = targetAt, savedElbow = elbowAt;
  struct Saved {
    Entity* parent;
    int sibling;
    Vec3 scale, position;
    Quat rotation;
  };
  auto save = [](Entity* e) {
    return Saved{e->Parent(), e->SiblingIndex(), e->transform().LocalScale(),
                 e->transform().LocalPosition(), e->transform().Rotation()};
  };
  const Saved su = save(up), sf = save(fore), sh = save(hd);
  const Quat handLocal = H.LocalRotation();

  // The rest pose, and the frames laid along the bones in it.
  T.SetPosition(targetRelativeStartPosition + upperAt);
  E.SetPosition(elbowTargetRelativeStartPosition + upperAt);
  U.SetRotation(upperArmStartRotation);
  F.SetRotation(forearmStartRotation);
  H.SetRotation(handStartRotation);
  transform().SetPosition(U.Position());
  transform().LookAt(savedTarget, savedElbow - transform().Position());
  Transform &CU = cu->transform(), &CF = cf->transform(), &CH = ch->transform();
  CU.SetPosition(U.Position());
  CU.LookAt(F.Position(), U.Up());
  up->SetParent(cu, true);
  CF.SetPosition(F.Position());
  CF.LookAt(H.Position(), F.Up());
  fore->SetParent(cf, true);
  CH.SetPosition(H.Position());
  hd->SetParent(ch, true);
  T.SetPosition(savedTarget);
  E.SetPosition(savedElbow);

  // Aim the frames: the upper one at the target, then back by the elbow's angle about its
  // x axis; the forearm's at the target from where the elbow now is.
  const Vec3 bendUp = E.Position() - CU.Position();
  CU.LookAt(T.Position(), bendUp);
  CU.SetLocalEulerAngles(CU.LocalEulerAngles() - Vec3{angle * 57.29578f, 0, 0});
  CF.LookAt(T.Position(), bendUp);
  CH.SetRotation(T.Rotation());

  // The bones go home with their solved rotations.
  auto restore = [](Entity* e, const Saved& s) {
    e->SetParent(s.parent, true);
    e->SetSiblingIndex(s.sibling);
    e->transform().SetLocalScale(s.scale);
    e->transform().SetLocalPosition(s.position);
  };
  restore(up, su);
  restore(fore, sf);
  restore(hd, sh);

  transition = std::isfinite(transition) ? std::clamp(transition, 0.0f, 1.0f) : 0.0f;
  const Quat solvedUpper = U.Rotation(), solvedFore = F.Rotation();
  U.SetRotation(Slerp(su.rotation, solvedUpper, transition));
  F.SetRotation(Slerp(sf.rotation, solvedFore, transition));
  switch (handRotationPolicy) {
    case HandRotations::KeepGlobalRotation: H.SetRotation(sh.rotation); break;
    case HandRotations::UseTargetRotation: H.SetRotation(T.Rotation()); break;
    default: H.SetLocalRotation(handLocal); break;
  }
}

}  // namespace km::game
