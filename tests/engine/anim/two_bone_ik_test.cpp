// The two-bone solver over reachable, out-of-reach and degenerate targets: the end reaches
// every reachable target within a millimetre, the bones keep their lengths, the middle
// joint bends to the hint's side, and nothing comes out as NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/anim/two_bone_ik.h"

namespace km {
namespace {

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct Case {
  const char* name;
  Vec3 root, mid, end, target, hint;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// An arm along x bent at the elbow (0.3 m and 0.25 m), a leg hanging down, and chains far
// from the origin (a ride 400 m down the course).
const Case kCases[] = {
    {"reachable ahead", {0, 0, 0}, {0.3f, 0, 0}, {0.3f, 0, 0.25f}, {0.2f, 0.3f, 0.1f}, {0, -1, 0}},
    {"reachable behind", {0, 0, 0}, {0.3f, 0, 0}, {0.3f, 0, 0.25f}, {-0.3f, 0.1f, -0.2f}, {0, 1, 0}},
    {"reachable nearly straight", {0, 0, 0}, {0.3f, 0, 0}, {0.3f, 0, 0.25f}, {0.5499f, 0, 0}, {0, 0, 1}},
    {"reachable nearly folded", {0, 0, 0}, {0.3f, 0, 0}, {0.3f, 0, 0.25f}, {0, 0.0501f, 0}, {1, 0, 0}},
    {"reachable at the end already", {0, 0, 0}, {0.3f, 0, 0}, {0.3f, 0, 0.25f}, {0.3f, 0, 0.25f}, {0.3f, 0, 1}},
    {"leg to a peg", {0.1f, 0.9f, 0}, {0.12f, 0.5f, 0.25f}, {0.12f, 0.1f, 0.2f}, {0.2f, 0.35f, 0.1f}, {0.2f, 0.6f, 1}},
    {"far down the course", {139.3f, 1.2f, 411.2f}, {139.6f, 1.1f, 411.3f}, {139.7f, 0.9f, 411.5f},
     {139.5f, 0.95f, 411.6f}, {140, 1.5f, 411}},
    {"out of reach far", {0, 0, 0}, {0.3f, 0, 0}, {0.3f, 0, 0.25f}, {2, 3, -1}, {0, 0, 1}},
    {"out of reach just", {0, 0, 0}, {0.3f, 0, 0}, {0.3f, 0, 0.25f}, {0, 0.56f, 0}, {0, 0, 1}},
    {"too near to fold to", {0, 0, 0}, {0.3f, 0, 0}, {0.3f, 0, 0.25f}, {0.01f, 0.02f, 0}, {0, 0, 1}},
    {"target on the root", {0, 0, 0}, {0.3f, 0, 0}, {0.3f, 0, 0.25f}, {0, 0, 0}, {0, 0, 1}},
    {"target on the root, equal bones", {0, 0, 0}, {0.3f, 0, 0}, {0.3f, 0, 0.3f}, {0, 0, 0}, {0, 1, 0}},
    {"hint on the limb's line", {0, 0, 0}, {0.3f, 0, 0}, {0.3f, 0, 0.25f}, {0.2f, 0.2f, 0}, {0.4f, 0.4f, 0}},
    {"hint on the root", {0, 0, 0}, {0.3f, 0, 0}, {0.3f, 0, 0.25f}, {0.2f, 0.2f, 0}, {0, 0, 0}},
    {"straight limb, hint on its line", {0, 0, 0}, {0.3f, 0, 0}, {0.55f, 0, 0}, {0.4f, 0, 0}, {1, 0, 0}},
    {"straight limb pointing up, hint on its line", {0, 0, 0}, {0, 0.3f, 0}, {0, 0.55f, 0}, {0, 0.4f, 0}, {0, 2, 0}},
    {"zero-length upper bone", {0, 0, 0}, {0, 0, 0}, {0.25f, 0, 0}, {0, 0.25f, 0}, {0, 0, 1}},
    {"zero-length upper bone, out of reach", {0, 0, 0}, {0, 0, 0}, {0.25f, 0, 0}, {0, 2, 0}, {0, 0, 1}},
    {"zero-length lower bone", {0, 0, 0}, {0.3f, 0, 0}, {0.3f, 0, 0}, {0, 0, 0.3f}, {0, 1, 0}},
    {"zero-length lower bone, target on the root", {0, 0, 0}, {0.3f, 0, 0}, {0.3f, 0, 0}, {0, 0, 0}, {0, 1, 0}},
    {"both bones zero", {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}},
    {"target NaN", {0, 0, 0}, {0.3f, 0, 0}, {0.3f, 0, 0.25f}, {kNaN, 0, 0}, {0, 0, 1}},
    {"hint infinite", {0, 0, 0}, {0.3f, 0, 0}, {0.3f, 0, 0.25f}, {0.1f, 0.1f, 0},
     {std::numeric_limits<float>::infinity(), 0, 0}},
};

TEST(TwoBoneIk, ReachesReachableTargetsKeepsLengthsAndNeverMakesNaN) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const TwoBoneSolution s = SolveTwoBone(c.root, c.mid, c.end, c.target, c.hint);
    ASSERT_TRUE(s.rootDelta.IsFinite() && s.midDelta.IsFinite() && Finite(s.mid) && Finite(s.end));
    // The rotations move the joints where the solution says.
    const Vec3 mid = c.root + s.rootDelta * (c.mid - c.root);
    const Vec3 end = mid + (s.midDelta * s.rootDelta) * (c.end - c.mid);
    EXPECT_LT(Distance(mid, s.mid), 1e-4f);
    EXPECT_LT(Distance(end, s.end), 1e-4f);
    const float a = Distance(c.root, c.mid), b = Distance(c.mid, c.end);
    EXPECT_NEAR(Distance(c.root, mid), a, 1e-4f);
    EXPECT_NEAR(Distance(mid, end), b, 1e-4f);
    if (!Finite(c.target) || !Finite(c.hint)) {
      EXPECT_EQ(end, c.end) << "a broken input leaves the chain as it is";
      EXPECT_FALSE(s.reached);
      continue;
    }
    const float d = Distance(c.root, c.target);
    const bool reachable = d >= std::fabs(a - b) - 1e-5f && d <= a + b + 1e-5f;
    if (reachable) {
      EXPECT_LT(Distance(end, c.target), 1e-3f) << "reachable at " << d << " of " << a + b;
      EXPECT_TRUE(s.reached);
    } else {
      EXPECT_FALSE(s.reached);
      // As near as the limb allows: straight (or folded) toward the target.
      const float best = d > a + b ? d - (a + b) : std::fabs(a - b) - d;
      EXPECT_NEAR(Distance(end, c.target), best, 1e-3f);
    }
  }
}

// The middle joint bends toward the hint; with the hint on the line to the target it keeps
// the side it bent to before.
TEST(TwoBoneIk, TheElbowGoesToTheHintsSide) {
  const Vec3 root{0, 0, 0}, mid{0.3f, 0, 0}, end{0.3f, 0, 0.25f};
  const Vec3 target{0.35f, 0.1f, 0};
  const Vec3 line = target.Normalized();
  for (Vec3 hint : {Vec3{0, 0, 1}, Vec3{0, 0, -1}, Vec3{0, -1, 0}, Vec3{0.3f, 1, 0.2f}}) {
    const TwoBoneSolution s = SolveTwoBone(root, mid, end, target, hint);
    const Vec3 bend = ProjectOnPlane(s.mid - root, line);
    const Vec3 want = ProjectOnPlane(hint - root, line);
    EXPECT_GT(Dot(bend.Normalized(), want.Normalized()), 0.999f) << ToString(hint);
  }
  // Hint on the line to the target: the elbow stays on the side it is on now.
  const Vec3 before = ProjectOnPlane(mid - root, line).Normalized();
  const TwoBoneSolution s = SolveTwoBone(root, mid, end, target, target * 2.0f);
  EXPECT_GT(Dot(ProjectOnPlane(s.mid - root, line).Normalized(), before), 0.999f);
}

}  // namespace
}  // namespace km
