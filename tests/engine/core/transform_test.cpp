// World poses through parents that rotate and scale, and reparenting that keeps either the
// world pose or the local layout.
#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace km {
namespace {

void ExpectNear(Vec3 a, Vec3 b, const char* what) {
  EXPECT_LT(Distance(a, b), 1e-4f) << what << ": " << ToString(a) << " vs " << ToString(b);
}
void ExpectSameRotation(const Quat& a, const Quat& b, const char* what) {
  EXPECT_LT(Angle(a, b), 0.05f) << what << ": " << ToString(a) << " vs " << ToString(b);
}

TEST(Transform, WorldPoseThroughRotatedScaledParents) {
  Engine engine;
  Entity* root = engine.CreateEntity("root");
  root->transform().SetLocalPosition({10, 0, 0});
  root->transform().SetLocalRotation(Quat::Euler(0, 90, 0));  // z turns toward x
  root->transform().SetLocalScale({2, 2, 2});
  Entity* mid = engine.CreateEntity("mid", root);
  mid->transform().SetLocalPosition({0, 0, 1});              // 2 m ahead of root, which faces +x
  mid->transform().SetLocalRotation(Quat::Euler(90, 0, 0));  // y turns toward z
  Entity* leaf = engine.CreateEntity("leaf", mid);
  leaf->transform().SetLocalPosition({0, 1, 0});

  ExpectNear(mid->transform().Position(), {12, 0, 0}, "mid");
  // mid's up is root's forward (+x in the world), 2 m per local metre.
  ExpectNear(leaf->transform().Position(), {14, 0, 0}, "leaf before");
  ExpectNear(leaf->transform().Up(), Vec3{1, 0, 0}, "leaf up");
  ExpectNear(leaf->transform().LossyScale(), {2, 2, 2}, "leaf scale");
  ExpectSameRotation(leaf->transform().Rotation(), Quat::Euler(0, 90, 0) * Quat::Euler(90, 0, 0),
                     "leaf rotation");

  // World setters land where asked and the point round-trips through the chain.
  leaf->transform().SetPosition({1, 2, 3});
  ExpectNear(leaf->transform().Position(), {1, 2, 3}, "set position");
  leaf->transform().SetRotation(Quat::Euler(10, 20, 30));
  ExpectSameRotation(leaf->transform().Rotation(), Quat::Euler(10, 20, 30), "set rotation");
  Vec3 p{0.5f, -1, 4};
  ExpectNear(leaf->transform().InverseTransformPoint(leaf->transform().TransformPoint(p)), p,
             "point round trip");
}

TEST(Transform, ReparentingKeepsWorldPoseOrLocalLayout) {
  Engine engine;
  Entity* parent = engine.CreateEntity("parent");
  parent->transform().SetLocalPosition({0, 5, 0});
  parent->transform().SetLocalRotation(Quat::Euler(0, 0, 90));
  parent->transform().SetLocalScale({3, 3, 3});
  struct Case {
    bool keepWorld;
  } cases[] = {{true}, {false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keepWorld ? "keep world pose" : "keep local layout");
    Entity* e = engine.CreateEntity("e");
    e->transform().SetLocalPosition({1, 2, 3});
    e->transform().SetLocalRotation(Quat::Euler(0, 45, 0));
    e->transform().SetLocalScale({6, 6, 6});
    e->SetParent(parent, c.keepWorld);
    if (c.keepWorld) {
      ExpectNear(e->transform().Position(), {1, 2, 3}, "position");
      ExpectSameRotation(e->transform().Rotation(), Quat::Euler(0, 45, 0), "rotation");
      ExpectNear(e->transform().LossyScale(), {6, 6, 6}, "scale");
      ExpectNear(e->transform().LocalScale(), {2, 2, 2}, "local scale");
    } else {
      ExpectNear(e->transform().LocalPosition(), {1, 2, 3}, "local position");
      ExpectNear(e->transform().LossyScale(), {18, 18, 18}, "scale");
      ExpectNear(e->transform().Position(), parent->transform().TransformPoint({1, 2, 3}),
                 "position follows the parent");
    }
    // And back to the root: the world pose is kept again.
    Vec3 world = e->transform().Position();
    e->SetParent(nullptr, true);
    ExpectNear(e->transform().LocalPosition(), world, "back at the root");
    EXPECT_EQ(e->Parent(), nullptr);
    DestroyImmediate(e);
  }
}

}  // namespace
}  // namespace km
