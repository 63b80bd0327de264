#pragma once
// The two-bone solver: bends a chain of two bones (upper arm and forearm, thigh and shin) so
// that its end reaches a target, in the plane that a hint (the elbow or knee side) chooses.
//
// It works on world positions only and answers with two world-space rotations to put in
// front of the bones' world rotations (the root bone's first; the middle bone's after the
// root's has been applied), so the caller keeps every bone's twist and its own children.
// Bone lengths never change: a target nearer than the folded limb reaches (|a - b|) or
// farther than the straight limb (a + b) is met as close as the limb allows, along the line
// to the target. No input makes it produce a NaN: non-finite inputs leave the chain as it is.
#include "engine/math/quat.h"

namespace km {

struct TwoBoneSolution {
  Quat rootDelta;  // world rotation to apply before the root bone's world rotation
  Quat midDelta;   // the same for the middle bone, after rootDelta has been applied
  Vec3 mid;        // where the middle joint ends up
  Vec3 end;        // where the end ends up
  bool reached = false;  // the end is within 1 mm of the target
};

// `root`, `mid`, `end`: the joints' world positions now. `hint`: a point on the side the
// middle joint should bend toward. When the hint lies on the line from the root to the
// target, the chain keeps the side it bends to now; a straight chain then bends toward a
// fixed side perpendicular to that line.
TwoBoneSolution SolveTwoBone(Vec3 root, Vec3 mid, Vec3 end, Vec3 target, Vec3 hint);

}  // namespace km
