/*
 * Drives the ride's back camera in the late update. Start-up resolves the hub and checks the scene
 * references, and the component disables itself if one is missing. Each late update then runs the
 * hub's throttle through the field-of-view rule, eases heading and height from the camera's
 * present pose, and applies the roll rule. Pose, field of view and stored roll carry over between
 * frames, so other code that moves this camera also shifts where the next easing starts.
 */
#include "game/ride/chase_camera.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/physics/rigid_body.h"
#include "game/ride/control_hub.h"

namespace km::game {

KM_REGISTER_COMPONENT(camSwitcher);

void camSwitcher::VisitFields(FieldVisitor& v) {
  v.Field("backCamera", backCamera);
  v.Field("aroundCamera", aroundCamera);
  v.Field("cameraTarget", cameraTarget);
  v.Field("dist", dist);
  v.Field("height", height);
  v.Field("currentTargetAngle", currentTargetAngle);
}

void camSwitcher::OnStart() {
  outsideControls = FindControlHub(engine(), "camSwitcher");
  if (!backCamera || !aroundCamera || !cameraTarget) {
    Log::Error(fmt::format("camSwitcher on '{}': needs backCamera, aroundCamera and cameraTarget; "
                           "it cannot start",
                           entity().Path()));
    // Clearing the hub sends a missing reference out through the same exit as a missing hub.
    outsideControls = nullptr;
  }
  if (!outsideControls) return SetEnabled(false);
  ctrlHub = Ref<Entity>(&outsideControls->entity());
  backCamera->SetEnabled(true);
  aroundCamera->SetEnabled(false);
  currentCamera = backCamera.Get();
  // A rig with a body of its own must not be turned by the physics.
  if (auto* body = GetComponent<RigidBody>()) body->SetFreezeRotation(true, true, true);
  currentTargetAngle = cameraTarget->transform().EulerAngles().z;
}

float camSwitcher::NextFieldOfView(float fov, float throttle, float dt) {
  // With full throttle and dt 0.1, 70 becomes 72 and then drifts to 71. The limits come before the
  // drift, so a value held at 85 leaves as 84.
  fov += throttle * 20 * dt;
  if (fov > 85) fov = 85;
  if (fov < 50) fov = 50;
  // Drift back to 60; the second test sees the value the first one left.
  if (fov < 60) fov += 10 * dt;
  if (fov > 60) fov -= 10 * dt;
  return fov;
}

float camSwitcher::NextRoll(float current, float r) {
  if (r > 0 && r < 180) return r / 10;
  // Angles past 180 are leans the other way: 350 gives -1, not 35.
  if (r > 180) return (r - 360) / 10;
  return current;
}

void camSwitcher::OnLateUpdate() {
  Camera* back = backCamera.Get();
  Camera* around = aroundCamera.Get();
  Entity* target = cameraTarget.Get();
  if (!back || !target || !outsideControls) return;  // gone with the scene's end
  back->SetEnabled(true);
  back->entity().SetActive(true);
  if (around) {
    around->SetEnabled(false);
    around->entity().SetActive(false);
  }
  currentCamera = back;
  const float dt = float(Time::deltaTime());
  back->fieldOfView = NextFieldOfView(back->fieldOfView, outsideControls->Vertical, dt);

  // The target as drawn this frame (late update: after the physics pose was blended).
  const Transform& t = target->transform();
  const Vec3 tp = t.Position();
  const Vec3 te = t.EulerAngles();
  Transform& cam = back->transform();
  // At 1/60 s this closes about 5% of the heading gap, and the height line about 3%.
  const float angle = LerpAngle(cam.EulerAngles().y, te.y, dt * 3);
  const float camHeight = Lerp(cam.Position().y, tp.y + height, dt * 2);
  // Only the smoothed heading places the camera, so the target's pitch and roll cannot swing it.
  Vec3 p = tp - (Quat::Euler(0, angle, 0) * Vec3::Forward()) * dist;
  p.y = camHeight;
  currentTargetAngle = NextRoll(currentTargetAngle, te.z);
  cam.SetPositionAndRotation(p, Quat::Euler(height * 10, angle, currentTargetAngle));
}

}  // namespace km::game
