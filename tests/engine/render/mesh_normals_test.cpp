// An inline mesh's normals: worked out from its faces when none are given, taken as given
// (made unit length) otherwise, and worked out again, with an error, when their count is not
// the vertices'. A level generator that re-cuts a surface passes the normals of the surface
// it replaces, so a different triangulation is lit as the old one was.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"

namespace km {
namespace {

// A roof ridge along z: two faces meeting at x = 0, the left one wider (its area weighs more
// at the ridge's vertices). Vertices 0 and 1 lie on the ridge.
const std::vector<Vec3> kRidge = {{0, 1, 0}, {0, 1, 4}, {-3, 0, 0}, {-3, 0, 4}, {1, 0, 0}, {1, 0, 4}};
const std::vector<int> kRidgeIndices = {2, 3, 0, 0, 3, 1, 0, 1, 4, 4, 1, 5};

TEST(MeshNormals, GivenNormalsAreUsedAndOthersComeFromTheFaces) {
  struct Case {
    const char* what;
    std::vector<Vec3> normals;
    Vec3 ridge;        // the normal expected at vertex 0
    bool error;        // a logged error about the normals' count
  };
  // From the faces: the sum of its triangles' (b - a) x (c - a), as long as twice their
  // areas. Vertex 0 is in both left triangles, (-4, 12, 0) each, and one right, (4, 4, 0):
  // the ridge leans left of straight up.
  const Vec3 faces = Vec3{-4, 28, 0}.Normalized();
  const std::vector<Vec3> up(6, Vec3{0, 2, 0});  // not unit length: made so
  const Case cases[] = {
      {"none given", {}, faces, false},
      {"one per vertex", up, Vec3{0, 1, 0}, false},
      {"too few", {{0, 1, 0}, {0, 1, 0}}, faces, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    Engine engine;
    auto* r = engine.CreateEntity("Roof")->AddComponent<MeshRenderer>();
    r->primitive = "mesh";
    r->vertices = kRidge;
    r->indices = kRidgeIndices;
    r->normals = c.normals;
    r->RebuildMesh();
    const MeshData& m = r->Mesh();
    ASSERT_EQ(m.normals.size(), kRidge.size());
    EXPECT_NEAR(m.normals[0].x, c.ridge.x, 1e-4f);
    EXPECT_NEAR(m.normals[0].y, c.ridge.y, 1e-4f);
    EXPECT_NEAR(m.normals[0].z, c.ridge.z, 1e-4f);
    for (const Vec3& n : m.normals) EXPECT_NEAR(n.Length(), 1.0f, 1e-4f);
    EXPECT_EQ(log.Contains(LogLevel::Error, "2 normals for 6 vertices"), c.error);
  }
  // The face mean really leans: the case above tells given normals from worked-out ones.
  EXPECT_LT(faces.x, -0.05f);
}

}  // namespace
}  // namespace km
