#pragma once
// Meshes that stay put, merged by material (all but the colour, which goes per vertex) into
// world-space batches cut into square cells of
// the ground plan. A level is mostly still (ground, road, lamps, trees, fences): drawn one
// by one it costs a draw call each, and one long ground mesh is lit by every lamp along the
// course. Merged and cut, a cell's grass is one draw lit only by the lamps near it, and
// cells out of view or out of the shadow map's reach are skipped whole.
//
// Detail textures do not split batches: each member's is named per vertex by its layer in
// the drawing's texture array (see SetDetailLayers), and its tiling is put into the uvs.
//
// Nothing is marked static by hand: a mesh is merged once it has kept its place, mesh and
// material for a moment. A merged mesh that then changes is taken out (the batches are
// rebuilt) and is drawn on its own from then on.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"

namespace km {

class StaticBatches {
 public:
  static constexpr int kSettleFrames = 10;  // unchanged this long: merged
  static constexpr float kCellSize = 128;   // world units, on x and z
  // Lit meshes are cut along lines this far apart on x and z, so lamps can light them per
  // vertex: a pool of lamp light is wider than a few of these squares.
  static constexpr float kLightGrid = 5;
  // A mesh wider than this (a terrain out to the horizon) is a backdrop: all of it is cut on
  // the cells' grid and gathered in wide cells, however small its triangles, and it takes no
  // lamps (a pool of lamp light is a few metres; its vertices are far apart).
  static constexpr float kBackdropSize = 8 * kCellSize;

  struct Batch {
    const MeshRenderer* material;  // one of the merged, for the material's fields
    bool twoSided;
    int layer;
    bool backdrop;  // pieces cut on the cells' grid (see kBackdropSize): lit without lamps
    MeshData mesh;  // world space
    std::vector<Color> colors;  // per vertex: the members' colours (the material's is not used)
    std::vector<Vec4> materials;  // per vertex: emission (rgb, times its intensity), smoothness
    std::vector<float> detailLayers;  // per vertex: the detail texture's layer (0 for none)
    Vec3 centre;
    float radius;
  };

  // What the batches know of one renderer: its model matrix (world space) and whether a
  // batch draws it (valid after Settle, until the next Observe).
  struct Track {
    Mat4 model;
    uint64_t poseStamp = 0;
    uint64_t meshVersion = 0;
    uint64_t materialHash = 0;
    int layer = 0;
    int stableFrames = 0;
    bool mover = false;   // changed after being merged: never merged again
    bool merged = false;
    long long seen = 0;
  };
  // Called once per frame with every drawn renderer, in any order. `poseStamp` changes
  // whenever the renderer's world pose may have (the entity's PoseStamp); the model matrix is only
  // worked out again then.
  const Track& Observe(const MeshRenderer& r, uint64_t poseStamp, int layer);
  // After the frame's Observe calls: drops what was not seen and rebuilds the batches when
  // their content changed. True when the batches were rebuilt.
  bool Settle();
  // Whether `r` is drawn by a batch (valid after Settle).
  bool Merged(const MeshRenderer* r) const;
  size_t MergedCount() const;
  const std::vector<Batch>& Batches() const { return batches_; }
  // A batch's triangles, to be put in another order before they are uploaded (each stays
  // whole; the drawing may then draw runs of them apart).
  std::vector<uint32_t>& Indices(size_t batch) { return batches_[batch].mesh.indices; }
  // Where a detail texture (its resource path) sits in the drawing's texture array; -1 when
  // it has none (the member then takes layer 0, the neutral one). Without it every member
  // takes layer 0. Asked only while batches are built.
  using DetailLayers = std::function<int(const std::string& path)>;
  void SetDetailLayers(DetailLayers layers) { detailLayers_ = std::move(layers); }
  // Frees the batches' vertices (once uploaded); their bounds and materials stay.
  void ReleaseMeshes();
  void Clear();

  // Primitives are closed and wound outward; inline meshes may be seen from both sides.
  static bool TwoSided(const MeshRenderer& r) { return r.primitive == "mesh" || r.primitive == "plane"; }

 private:
  void Rebuild();

  std::unordered_map<const MeshRenderer*, Track> tracks_;
  std::vector<Batch> batches_;
  DetailLayers detailLayers_;
  long long frame_ = 0;
  bool dirty_ = false;
};

}  // namespace km
