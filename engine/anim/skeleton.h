#pragma once
// A humanoid skeleton: the named bones of a body (entities below the body's root, found by
// name), a pose (every bone's local rotation and the hips' local position), and the bones'
// world poses read once and kept while a solver turns them.
//
// Bones follow one convention: a bone's entity sits at its joint, and its children (the
// next bone, the meshes that draw it) hang below it. Nothing here allocates after Bind.
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/ref.h"
#include "engine/math/quat.h"

namespace km {

class Entity;
class Transform;

enum class HumanBone : uint8_t {
  Hips, Spine, Chest, Neck, Head,
  LeftUpperArm, LeftLowerArm, LeftHand,
  RightUpperArm, RightLowerArm, RightHand,
  LeftUpperLeg, LeftLowerLeg, LeftFoot,
  RightUpperLeg, RightLowerLeg, RightFoot,
  Count
};
constexpr size_t kHumanBoneCount = size_t(HumanBone::Count);

// The entity name each bone is found by: "Hips", "Spine", ..., "LeftUpperArm", ... .
const char* HumanBoneName(HumanBone bone);

struct HumanPose {
  std::array<Quat, kHumanBoneCount> rotation{};  // local rotations
  Vec3 hipsPosition{};                           // the hips' local position
};

class Skeleton {
 public:
  // Finds every bone by name below `root` (depth first). All of them must be there and
  // each below the one before it in its limb; otherwise logs which are missing or out of
  // place and stays unbound. Takes the bones' present pose as the rest pose.
  bool Bind(Entity& root);
  bool Bound() const { return bound_; }
  // False once any bone has been destroyed since Bind (the skeleton then unbinds itself).
  bool BonesAlive();
  Entity* Root() const { return root_; }
  Transform& Bone(HumanBone b) const { return *bones_[size_t(b)]; }

  const HumanPose& RestPose() const { return rest_; }
  HumanPose CurrentPose() const;
  void ApplyPose(const HumanPose& pose);

  // World poses: ReadWorld takes them from the transforms; the setters below keep them
  // up to date while bones turn, without walking the entity tree again.
  void ReadWorld();
  Vec3 WorldPosition(HumanBone b) const { return world_[size_t(b)].position; }
  Quat WorldRotation(HumanBone b) const { return world_[size_t(b)].rotation; }
  // Turns a bone to a world rotation (through its local rotation); the bones below it move
  // with it.
  void SetWorldRotation(HumanBone b, Quat rotation);

 private:
  struct WorldPose {
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
  };
  void ReadFromTransform(size_t i);
  void FromParent(size_t i);

  bool bound_ = false;
  Entity* root_ = nullptr;
  std::array<Transform*, kHumanBoneCount> bones_{};
  std::array<Ref<Entity>, kHumanBoneCount> alive_{};  // to see a destroyed bone
  // The bone each bone's entity is a direct child of, or -1 (its world pose then comes
  // from the entity tree).
  std::array<int8_t, kHumanBoneCount> parent_{};
  // Bit k set: bone k lies below the bone (so it moves when the bone turns).
  std::array<uint32_t, kHumanBoneCount> below_{};
  std::array<WorldPose, kHumanBoneCount> world_{};
  HumanPose rest_;
};

}  // namespace km
