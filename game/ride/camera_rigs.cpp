#include "game/ride/camera_rigs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"

namespace km::game {

KM_REGISTER_COMPONENT(KestrelCameraSwitcher);
KM_REGISTER_COMPONENT(showcasecam);
KM_REGISTER_COMPONENT(TargetRotate);
KM_REGISTER_COMPONENT(CameraHandle);

namespace {
// Turns `t` (position and orientation) about the world axis through `pivot`.
void RotateAround(Transform& t, Vec3 pivot, Vec3 axis, float degrees) {
  const Quat q = Quat::AngleAxis(degrees, axis);
  t.SetPositionAndRotation(pivot + q * (t.Position() - pivot), q * t.Rotation());
}
void EnableCamera(Entity* e, bool on) {
  if (Camera* c = e ? e->GetComponent<Camera>() : nullptr) c->SetEnabled(on);
}
}  // namespace

// ---- KestrelCameraSwitcher

void KestrelCameraSwitcher::VisitFields(FieldVisitor& v) { v.Field("actCamera", actCamera); }

void KestrelCameraSwitcher::OnStart() {
  cameras.clear();
  for (Entity* e : engine().FindAllWithTag("MainCamera")) cameras.push_back(Ref<Entity>(e));
}

void KestrelCameraSwitcher::OnUpdate() {
  InputService* in = engine().GetService<InputService>();
  if (in && in->GetKeyDown(Key::C)) Next();
}

void KestrelCameraSwitcher::Next() {
  if (cameras.empty()) return;
  if (actCamera < int(cameras.size()) - 1) {
    // A camera gone since the start is skipped over (its weak reference reads null).
    EnableCamera(cameras[size_t(std::max(actCamera, 0))].Get(), false);
    EnableCamera(cameras[size_t(std::max(actCamera, 0)) + 1].Get(), true);
    actCamera = std::max(actCamera, 0) + 1;
  } else {
    actCamera = 0;
    EnableCamera(cameras.back().Get(), false);
    EnableCamera(cameras.front().Get(), true);
  }
}

// ---- showcasecam

void showcasecam::VisitFields(FieldVisitor& v) { v.Field("rotationPoint", rotationPoint); }

void showcasecam::OnUpdate() {
  Entity* point = rotationPoint.Get();
  if (!point) return;
  // Real time: a show-room keeps turning behind a panel that stops game time.
  RotateAround(transform(), point->transform().Position(), Vec3::Up(),
               kDegreesPerSecond * float(Time::unscaledDeltaTime()));
}

// ---- TargetRotate

void TargetRotate::VisitFields(FieldVisitor& v) {
  v.Field("target", target);
  v.Field("orbitSpeed", orbitSpeed);
  v.Field("axis", axis);
  v.Field("orbitDistance", orbitDistance);
  v.Field("faceTarget", faceTarget);
  v.Field("clockwise", clockwise);
}

void TargetRotate::OnUpdate() { Step(float(Time::deltaTime())); }

void TargetRotate::Step(float dt) {
  Entity* t = target.Get();
  if (!t) return Log::Warning("Target not assigned!");
  const Vec3 centre = t->transform().Position();
  // A zero axis has no direction to turn about: the orbit keeps its place.
  if (axis.SqrLength() > 0)
    RotateAround(transform(), centre, axis.Normalized(), (clockwise ? 1.f : -1.f) * orbitSpeed * dt);
  Vec3 offset = transform().Position() - centre;
  // On the centre there is no direction to keep the distance along: stand off along -z.
  offset = offset.SqrLength() > 0 ? offset.Normalized() : Vec3::Back();
  transform().SetPosition(centre + offset * orbitDistance);
  if (faceTarget) transform().LookAt(centre);
}

// ---- CameraHandle

void CameraHandle::VisitFields(FieldVisitor& v) {
  v.Field("Pivot", Pivot);
  v.Field("rotationSpeed", rotationSpeed);
  v.Field("limitAngle", limitAngle);
  v.Field("horizontal", horizontal);
  v.Field("vertical", vertical);
  v.Field("pivotClamp", pivotClamp);
  v.Field("currentTarget", currentTarget);
}

void CameraHandle::OnStart() {
  for (Component* c : engine().FindObjectsOfType<Component>())
    if (std::strcmp(c->TypeName(), "GameScene") == 0) gameScene = Ref<Entity>(&c->entity());
  Entity* bar = engine().FindWithTag("ShootBar");
  joystick = nullptr;
  if (bar)
    for (auto& c : bar->Components())
      if (auto* s = dynamic_cast<AimStickSource*>(c.get())) joystick = s;
  if (!joystick) {
    Log::Error("CameraHandle: no object tagged \"ShootBar\" with the aiming stick; it cannot start");
    SetEnabled(false);
  }
}

void CameraHandle::OnUpdate() {
  if (!joystick) return;
  horizontal = joystick->StickHorizontal();
  vertical = joystick->StickVertical();
}

void CameraHandle::OnLateUpdate() { Aim(); }

void CameraHandle::Aim() {
  if (Entity* t = currentTarget.Get()) transform().SetPosition(t->transform().Position());
  // Per frame, not per second: the stick turns the rig by a fixed step each frame.
  transform().Rotate(Vec3::Up(), horizontal * rotationSpeed, Space::Self);
  const float limit = std::fabs(limitAngle);  // a negative limit from the scene still bounds both ways
  pivotClamp = std::clamp(pivotClamp - vertical * rotationSpeed, -limit, limit);
  if (Entity* p = Pivot.Get()) p->transform().SetLocalRotation(Quat::Euler(pivotClamp, 0, 0));
}

}  // namespace km::game
