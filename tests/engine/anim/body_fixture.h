/*
 * Builds a skeleton of bare entities that the humanoid tests can pose and measure without loading
 * a model. Bones are created from the hips outwards, because each one needs its parent entity and
 * its offset is relative to that parent. The functions are inline so that several test sources can
 * include the header.
 */
#pragma once
// A small humanoid body for tests: the seventeen named bones with rider-like proportions,
// elbows and knees a little bent, each bone a plain entity (no meshes).
#include "engine/anim/skeleton.h"
#include "engine/core/engine.h"
#include "engine/core/entity.h"

namespace km::testing {

// The entity takes its name from HumanBoneName, which lets tests look bones up by names such as
// "LeftHand". Only the position is set.
inline Entity* AddBone(Engine& engine, HumanBone b, Entity* parent, Vec3 at) {
  Entity* e = engine.CreateEntity(HumanBoneName(b), parent);
  e->transform().SetLocalPosition(at);
  return e;
}

inline Entity* MakeBody(Engine& engine, Entity* parent = nullptr) {
  using B = HumanBone;
  Entity* root = engine.CreateEntity("Body", parent);
  Entity* hips = AddBone(engine, B::Hips, root, {0, 1.0f, 0});
  Entity* spine = AddBone(engine, B::Spine, hips, {0, 0.15f, 0});
  Entity* chest = AddBone(engine, B::Chest, spine, {0, 0.2f, 0});
  Entity* neck = AddBone(engine, B::Neck, chest, {0, 0.25f, 0});
  AddBone(engine, B::Head, neck, {0, 0.1f, 0});
  // Left is negative x, so multiplying by `side` mirrors the sideways offsets. The shoulders end
  // up at height 1 + 0.15 + 0.2 + 0.2 = 1.55 and the feet at 1 - 0.05 - 0.42 - 0.42 = 0.11.
  for (int side : {-1, 1}) {
    const bool left = side < 0;
    Entity* upper = AddBone(engine, left ? B::LeftUpperArm : B::RightUpperArm, chest,
                            {0.2f * side, 0.2f, 0});
    Entity* lower = AddBone(engine, left ? B::LeftLowerArm : B::RightLowerArm, upper,
                            {0.02f * side, -0.28f, 0.03f});
    AddBone(engine, left ? B::LeftHand : B::RightHand, lower, {0, -0.25f, 0.06f});
    Entity* thigh = AddBone(engine, left ? B::LeftUpperLeg : B::RightUpperLeg, hips,
                            {0.1f * side, -0.05f, 0});
    Entity* shin = AddBone(engine, left ? B::LeftLowerLeg : B::RightLowerLeg, thigh,
                           {0, -0.42f, 0.04f});
    AddBone(engine, left ? B::LeftFoot : B::RightFoot, shin, {0, -0.42f, -0.02f});
  }
  // The result is the "Body" entity above the hips, which is where the tests add the animator.
  return root;
}

}  // namespace km::testing
