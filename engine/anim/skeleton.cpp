/*
 * Finds a body's bones by name, checks their nesting, and reads and writes their poses. Bind fills
 * the bone pointers, the direct-parent table and the descendant masks that the later calls rely
 * on. ReadWorld fills a cache of world poses from the transforms, and SetWorldRotation writes a
 * bone's local rotation and refreshes the cache for it and the bones below. ApplyPose leaves that
 * cache alone, so ReadWorld has to follow it before world poses are used.
 */
#include "engine/anim/skeleton.h"

#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/log.h"

namespace km {

namespace {

// Indexed by HumanBone, so the order must match the enum. A bone comes after the one it hangs
// from, which the single passes over world poses rely on.
constexpr const char* kNames[kHumanBoneCount] = {
    "Hips",         "Spine",         "Chest",        "Neck",          "Head",
    "LeftUpperArm", "LeftLowerArm",  "LeftHand",     "RightUpperArm", "RightLowerArm",
    "RightHand",    "LeftUpperLeg",  "LeftLowerLeg", "LeftFoot",      "RightUpperLeg",
    "RightLowerLeg", "RightFoot",
};

// The bone each bone must lie below (Hips: none).
constexpr HumanBone kAbove[kHumanBoneCount] = {
    HumanBone::Count,        HumanBone::Hips,          HumanBone::Spine,
    HumanBone::Chest,        HumanBone::Neck,          HumanBone::Chest,
    HumanBone::LeftUpperArm, HumanBone::LeftLowerArm,  HumanBone::Chest,
    HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::Hips,
    HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg,  HumanBone::Hips,
    HumanBone::RightUpperLeg, HumanBone::RightLowerLeg,
};

// A unit quaternion from one within rounding of it (products of unit rotations): one square
// root and one division, where Quat::Normalized divides four times.
Quat Unit(Quat q) {
  const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  // Written as a negated test so that NaN also ends in the default Quat.
  if (!(n > 1e-12f)) return Quat{};
  const float k = 1.0f / std::sqrt(n);
  return {q.x * k, q.y * k, q.z * k, q.w * k};
}

bool IsBelow(const Entity* e, const Entity* ancestor) {
  for (const Entity* p = e->Parent(); p; p = p->Parent())
    if (p == ancestor) return true;
  return false;
}

}  // namespace

const char* HumanBoneName(HumanBone bone) {
  return size_t(bone) < kHumanBoneCount ? kNames[size_t(bone)] : "?";
}

bool Skeleton::Bind(Entity& root) {
  bound_ = false;
  root_ = &root;
  std::string missing, misplaced;
  std::array<Entity*, kHumanBoneCount> found{};
  for (size_t i = 0; i < kHumanBoneCount; ++i) {
    found[i] = root.FindDeep(kNames[i]);
    if (!found[i]) missing += std::string(missing.empty() ? "" : ", ") + kNames[i];
  }
  if (missing.empty()) {
    // Starts at 1 because Hips has no bone above it: its kAbove entry is Count, past the end of
    // found.
    for (size_t i = 1; i < kHumanBoneCount; ++i)
      if (!IsBelow(found[i], found[size_t(kAbove[i])]))
        misplaced += std::string(misplaced.empty() ? "" : ", ") + kNames[i] + " not below " +
                     kNames[size_t(kAbove[i])];
  }
  if (!missing.empty() || !misplaced.empty()) {
    Log::Error("Skeleton of \"" + root.Path() + "\": " +
               (missing.empty() ? "" : "missing bones: " + missing) +
               (misplaced.empty() ? "" : (missing.empty() ? "" : "; ") + misplaced));
    return false;
  }
  for (size_t i = 0; i < kHumanBoneCount; ++i) {
    bones_[i] = &found[i]->transform();
    alive_[i] = Ref<Entity>(found[i]);
    parent_[i] = -1;
    // Only a direct parent counts. With an extra entity between Chest and LeftUpperArm the entry
    // stays -1, and the arm's world pose is read from its transform.
    for (size_t p = 0; p < i; ++p)
      if (found[i]->Parent() == found[p]) parent_[i] = int8_t(p);
  }
  for (size_t i = 0; i < kHumanBoneCount; ++i) {
    below_[i] = 0;
    // In a plain arm, LeftUpperArm (5) gets bits 6 and 7, so its mask is 0xC0.
    for (size_t k = i + 1; k < kHumanBoneCount; ++k)
      if (IsBelow(found[k], found[i])) below_[i] |= 1u << k;
  }
  // Set before CurrentPose, which returns a default pose while unbound.
  bound_ = true;
  rest_ = CurrentPose();
  return true;
}

bool Skeleton::BonesAlive() {
  if (!bound_) return false;
  for (size_t i = 0; i < kHumanBoneCount; ++i) {
    // Not expired: the raw transform is still there (no lock taken on the hot path).
    if (!alive_[i] || bones_[i]->entity().IsDestroyed()) {
      Log::Error(std::string("Skeleton: the bone \"") + kNames[i] + "\" is gone; the body is left as it is");
      // Unbinding here means the error is logged once, not every frame.
      bound_ = false;
      return false;
    }
  }
  return true;
}

HumanPose Skeleton::CurrentPose() const {
  HumanPose pose;
  if (!bound_) return pose;
  for (size_t i = 0; i < kHumanBoneCount; ++i) pose.rotation[i] = bones_[i]->LocalRotation();
  pose.hipsPosition = bones_[0]->LocalPosition();
  return pose;
}

// Only the hips take a position from the pose; the other bones keep their own, so limb lengths
// stay.
void Skeleton::ApplyPose(const HumanPose& pose) {
  if (!bound_) return;
  // Every frame: the transforms take the pose's rotations made unit here, once.
  for (size_t i = 0; i < kHumanBoneCount; ++i)
    bones_[i]->RestoreLocalPose(i == 0 ? pose.hipsPosition : bones_[i]->LocalPosition(),
                                Unit(pose.rotation[i]));
}

void Skeleton::ReadFromTransform(size_t i) {
  world_[i] = {bones_[i]->Position(), bones_[i]->Rotation(), bones_[i]->LossyScale()};
}

void Skeleton::FromParent(size_t i) {
  const WorldPose& p = world_[size_t(parent_[i])];
  const Transform& t = *bones_[i];
  // A parent at height 1 with scale 2 and no rotation puts a child at local height 0.5 at 1 + 2 *
  // 0.5 = 2.
  world_[i].position = p.position + p.rotation * Scale(p.scale, t.LocalPosition());
  world_[i].rotation = p.rotation * t.LocalRotation();  // both unit: no drift to speak of
  world_[i].scale = Scale(p.scale, t.LocalScale());
}

void Skeleton::ReadWorld() {
  if (!bound_) return;
  for (size_t i = 0; i < kHumanBoneCount; ++i) {
    if (parent_[i] < 0) ReadFromTransform(i);
    else FromParent(i);
  }
}

void Skeleton::SetWorldRotation(HumanBone b, Quat rotation) {
  if (!bound_) return;
  const size_t i = size_t(b);
  Transform& t = *bones_[i];
  Quat parentRotation = parent_[i] >= 0 ? world_[size_t(parent_[i])].rotation
                                        : (t.Parent() ? t.Parent()->Rotation() : Quat{});
  t.RestoreLocalPose(t.LocalPosition(), Unit(parentRotation.Inverse() * rotation));
  // Taken from the stored local rotation, so the cache matches the transform after Unit. Position
  // and scale need no update, since a bone turns about its own joint.
  world_[i].rotation = parentRotation * t.LocalRotation();
  // Bones come after their parents in the list: one pass brings every bone below along.
  for (size_t k = i + 1; k < kHumanBoneCount; ++k) {
    if (!(below_[i] & (1u << k))) continue;
    if (parent_[k] < 0) ReadFromTransform(k);
    else FromParent(k);
  }
}

}  // namespace km
