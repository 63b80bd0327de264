// Merging still meshes into batches: a mesh wider than a backdrop's size (a terrain out to
// the horizon) is cut only on the cells' grid however small its triangles, and its batches
// are marked as backdrops (drawn without lamps); a floor of ordinary size is cut on the
// lighting grid so lamps can light it per vertex.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/static_batches.h"

namespace km {
namespace {

// A flat mesh of `n` x `n` squares of `cell` metres from (x0, z0), facing up.
MeshRenderer* Flat(Engine& engine, const char* name, float x0, float z0, int n, float cell) {
  auto* r = engine.CreateEntity(name)->AddComponent<MeshRenderer>();
  r->primitive = "mesh";
  for (int i = 0; i <= n; ++i)
    for (int k = 0; k <= n; ++k) r->vertices.push_back({x0 + i * cell, 0, z0 + k * cell});
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k) {
      const int a = i * (n + 1) + k, b = a + n + 1;
      r->indices.insert(r->indices.end(), {a, a + 1, b, b, a + 1, b + 1});
    }
  r->RebuildMesh();
  return r;
}

TEST(StaticBatchesCut, ABackdropIsCutOnTheCellsGridAndAnOrdinaryFloorOnTheLightingGrid) {
  struct Case {
    const char* what;
    int squares;
    float cell;        // metres a square
    bool backdrop;
    bool cutFine;      // more vertices than the mesh had: cut on the lighting grid
  };
  // Both are made of squares smaller than a cell; only the width tells them apart.
  const Case cases[] = {
      {"a terrain 2.4 km wide", 20, 120, true, false},
      {"a floor 40 m wide", 5, 8, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine engine;
    MeshRenderer* r = Flat(engine, "Ground", 1, 1, c.squares, c.cell);
    StaticBatches batches;
    for (int f = 0; f <= StaticBatches::kSettleFrames; ++f) {
      batches.Observe(*r, 1, 0);
      batches.Settle();
    }
    ASSERT_TRUE(batches.Merged(r));
    size_t vertices = 0, triangles = 0;
    for (const StaticBatches::Batch& b : batches.Batches()) {
      EXPECT_EQ(b.backdrop, c.backdrop);
      vertices += b.mesh.positions.size();
      triangles += b.mesh.indices.size() / 3;
    }
    const size_t given = size_t(c.squares + 1) * (c.squares + 1);
    if (c.cutFine) {
      EXPECT_GT(triangles, 4u * c.squares * c.squares) << "cut on the lighting grid";
    } else {
      // Squares that cross a cell's line are cut there into a few pieces: the lighting
      // grid would cut each of these into ~576 (2.4 km: 230,000 squares of it).
      EXPECT_LT(triangles, 2u * 16 * c.squares * c.squares);
      EXPECT_LT(vertices, 10 * given);
    }
  }
}

}  // namespace
}  // namespace km
