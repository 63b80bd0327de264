#pragma once
// Which of a big merged mesh's triangles can take a shadow, so the rest are drawn without
// the shadow map's look-up. The near ground is a few huge merged draws, each with a little
// shadow somewhere on it (a tree's, the bike's): drawn whole on the shadowed program, every
// pixel of it pays the look-up though almost all find full sunlight.
//
// A receiver's triangles are put in an order once, when the batches are built, each still
// drawn once a frame:
//  - first the lighting grid's squares a still caster's shadow may reach (the casters'
//    triangles seen from the sun, widened by the filter's margin, nearer the sun than the
//    receiver by more than the look-up's bias);
//  - then the other squares by their lowest coordinate along one of the sun's axes. Each
//    frame the squares near the moving casters or the shadow map's edge along that axis are
//    drawn shadowed, the runs between them on the plain program. The moving casters' run
//    is shadowed only inside their reach's rectangle on the screen (ReachOnScreen), and
//    drawn plain (scissored) around it.
// Merged meshes are cut on the grid, so triangles that overlap (coplanar members of a batch)
// share a square, and a square keeps its triangles in their first order: which is drawn
// first, and so the picture, stays as it was. Conservative: a triangle drawn plain is one
// whose look-up finds full light at every pixel.
#include <cstdint>
#include <vector>

#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace km {

// The sun's axes: `right` and `up` span the shadow map, `along` is the way the light goes.
struct LightFrame {
  Vec3 right, up, along;
  static LightFrame Of(const Quat& sunRotation);
};

// A triangle seen from the sun: its box (x along `right`, y along `up`, depth along `along`)
// and, unless it is seen edge-on, the plane of its depth over x and y.
struct LightBox {
  float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
  float nearest = 1e30f, farthest = -1e30f;  // depth toward and away from the sun
  bool plane = false;
  float gx = 0, gy = 0, g0 = 0;  // depth = gx * x + gy * y + g0
  void Add(const LightFrame& f, Vec3 p);
  static LightBox Triangle(const LightFrame& f, Vec3 a, Vec3 b, Vec3 c);
  bool Empty() const { return lo[0] > hi[0]; }
};

// The still casters' triangles seen from the sun, binned on a grid for the look-ups.
class CasterGrid {
 public:
  static constexpr float kBin = 8;  // metres
  void Clear();
  void AddTriangles(const LightFrame& f, const std::vector<Vec3>& positions,
                    const std::vector<uint32_t>& indices);
  void Finish();  // after the last AddTriangles, before any look-up
  // Whether a caster may darken a point of triangle `t`: a point reads the map within
  // `margin` of itself across the sun, and is darkened only by a caster nearer the sun than
  // itself by more than `slack` (the look-up's bias less the receiver's push).
  bool Reaches(const LightBox& t, float margin, float slack) const;
  size_t Size() const { return boxes_.size(); }

 private:
  std::vector<LightBox> boxes_;
  std::vector<std::vector<uint32_t>> bins_;
  int x0_ = 0, y0_ = 0, nx_ = 0, ny_ = 0;
};

struct ShadowSplit {
  // How far (metres, across the sun) a look-up reads from its point: the filter's texel and
  // a half either side and the receiver's 4 cm push along its normal. A frame whose shadow
  // texels are wider than this allows draws the mesh whole on the shadowed program.
  static constexpr float kMargin = 0.32f;
  // The least depth bias of the look-up (metres: its 0.0012 of the map's depth, at least
  // 300 m deep) and what is left of it after the push, the depth steps and rounding.
  static constexpr float kMinBias = 0.36f;
  static constexpr float kSlack = kMinBias - 0.07f;
  // Receivers with fewer triangles are drawn whole: a split costs up to four more draws.
  static constexpr size_t kMinTriangles = 200;

  bool used = false;       // the mesh's triangles were put in this order
  Quat sun;                // for this sun
  uint32_t reached = 0;    // triangles at the front a still caster may shade
  int axis = 0;            // the rest by their square's lowest coordinate along right (0) or up (1)
  std::vector<float> keys; // of the rest, ascending
  float width = 0;         // the widest of the rest's squares along the axis
  LightBox bounds;         // of the whole mesh
  std::vector<LightBox> squareBoxes;   // of the rest's squares, seen from the sun
  std::vector<uint32_t> squareOfRest;  // each of the rest's triangles' square
  struct DepthPlane {
    float gx, gy, g0;  // as LightBox's; gx NaN when the triangle is seen edge-on
  };
  std::vector<DepthPlane> planeOfRest;  // each of the rest's triangles' depth plane

  // A frame's runs of the mesh's triangles, in order: [from, to) and whether shadowed.
  struct Run {
    uint32_t from, to;
    bool shadowed;
    // Shadowed only for the moving casters' reach: outside their prism's rectangle on the
    // screen (ReachOnScreen) the run's pixels find full light, and take the plain program.
    bool movingOnly = false;
  };
  // The runs for a map covering `rect` (lo x, lo y, hi x, hi y across the sun) and moving
  // casters covering `moving` (empty for none): shadowed are the still casters' reach, the
  // rest near the moving casters and the rest near the map's edge (a look-up beyond it
  // reads the edge's texels). False when the mesh is not wholly inside the map across the
  // axis (drawn whole). Writes at most 5 runs, touching ones of the same kind merged.
  bool Runs(const float rect[4], const LightBox& moving, Run out[5], int& count) const;
  // The depths along the sun (nearest, farthest) of the triangles [from, to) of the rest
  // that the moving casters' box `moving` can reach across the sun; false when none can.
  // The window rectangle (as ReachOnScreen's) holding the pixels of the triangles [from, to)
  // of the rest; false when one of their squares reaches behind the camera's eye.
  bool RunOnScreen(uint32_t from, uint32_t to, const float viewProj[16], const LightFrame& f, const int viewport[4],
                   int out[4]) const;
  bool DepthsInReach(uint32_t from, uint32_t to, const LightBox& moving, float& nearest, float& farthest) const;
};

// The window rectangle (x, y, w, h; inside `viewport`, also x, y, w, h) holding every pixel
// whose shadow look-up may read a texel of the moving casters covering `moving`: the prism
// over their box widened by the margin, from `nearest` to `farthest` along the sun, seen
// through `viewProj` (column-major), and two pixels more for rounding. False when part of
// the prism is behind the camera's eye (no rectangle bounds it there); an empty rectangle
// (w or h 0) when it is off the viewport.
bool ReachOnScreen(const float viewProj[16], const LightFrame& f, const LightBox& moving, float nearest,
                   float farthest, const int viewport[4], int out[4]);

// The parts of `view` outside `inner` (both x, y, w, h; inner within view) as at most four
// rectangles: the rows below and above it across the whole view, then its rows' left and
// right of it. Returns how many are not empty (none when `view` is empty).
int RectsAround(const int view[4], const int inner[4], int out[4][4]);
// `r` (inside `outer`) grown to the sides of `outer` it is nearest to, by the strip's area,
// until it touches `sides` of them: the rest of `outer` is then at most 4 - sides rectangles
// (RectsAround), for a few more pixels inside `r`.
void GrowToNearestSides(const int outer[4], int r[4], int sides);
// `r` cut to the part of it inside `outer` (both x, y, w, h; w, h 0 when none is).
void ClipTo(const int outer[4], int r[4]);

// Orders `indices` (whole triangles over `positions`, cut on a grid of `grid` metres on x
// and z) as above and says how (`used` false when the mesh has fewer than `minTriangles` or
// a bad index: left as it is).
ShadowSplit SplitForShadows(const Quat& sunRotation, const CasterGrid& casters,
                            const std::vector<Vec3>& positions, std::vector<uint32_t>& indices, float grid,
                            size_t minTriangles = ShadowSplit::kMinTriangles);

}  // namespace km
