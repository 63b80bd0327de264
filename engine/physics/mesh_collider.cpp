/*
 * Builds a Bullet triangle mesh from the component's vertices and indices. The vertices are scaled
 * into a buffer of their own, unusable triangles are left out, and Bullet is given pointers into
 * that buffer. The buffer therefore travels with the shape and must neither move nor change size
 * while the shape lives.
 */
#include "engine/physics/mesh_collider.h"

#include <btBulletCollisionCommon.h>

#include "engine/assets/registry.h"
#include "engine/core/log.h"

namespace km {

KM_REGISTER_COMPONENT(MeshCollider);

namespace {
struct MeshData {
  std::vector<btVector3> vertices;
  std::vector<int> indices;
  btTriangleIndexVertexArray array;
};
}  // namespace

void MeshCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v.Field("vertices", vertices);
  v.Field("indices", indices);
}

ColliderShape MeshCollider::BuildShape(Vec3 scale) const {
  ColliderShape out;
  auto data = std::make_shared<MeshData>();
  data->vertices.reserve(vertices.size());
  for (Vec3 p : vertices) {
    Vec3 s = Scale(p, scale);
    // A non-finite vertex is replaced, not skipped, so that the indices still name the right
    // vertices.
    data->vertices.emplace_back(s.IsFinite() ? btVector3(s.x, s.y, s.z) : btVector3(0, 0, 0));
  }
  const int nv = int(vertices.size());
  size_t dropped = 0;
  if (indices.size() % 3 != 0)
    Log::Warning("mesh collider on '" + entity().Name() + "': " + std::to_string(indices.size()) +
                 " indices is not a whole number of triangles; the rest is ignored");
  // Seven indices give two triangles and the last is ignored. Adding to i, not subtracting from
  // the unsigned size, keeps an empty list from wrapping round.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    int a = indices[i], b = indices[i + 1], c = indices[i + 2];
    bool valid = a >= 0 && b >= 0 && c >= 0 && a < nv && b < nv && c < nv;
    if (valid) {
      btVector3 n = (data->vertices[size_t(b)] - data->vertices[size_t(a)])
                        .cross(data->vertices[size_t(c)] - data->vertices[size_t(a)]);
      // The cross product is twice the area, after scaling, so very small triangles go too: legs
      // of 0.01 give 1e-8 and pass, legs of 0.0005 give about 6e-14 and are dropped.
      valid = n.length2() > 1e-12f;  // zero-area triangles give no normal
      // The original points are checked, because a replaced vertex would otherwise leave a
      // triangle stretched to the origin.
      valid = valid && vertices[size_t(a)].IsFinite() && vertices[size_t(b)].IsFinite() &&
              vertices[size_t(c)].IsFinite();
    }
    if (!valid) {
      ++dropped;
      continue;
    }
    data->indices.insert(data->indices.end(), {a, b, c});
  }
  if (dropped)
    Log::Warning("mesh collider on '" + entity().Name() + "': " + std::to_string(dropped) +
                 " degenerate or out-of-range triangles dropped");
  if (data->indices.empty()) {
    Log::Error("mesh collider on '" + entity().Name() + "' has no usable triangle; it is left out");
    return out;
  }
  btIndexedMesh mesh;
  mesh.m_numTriangles = int(data->indices.size() / 3);
  // Bullet keeps this pointer and copies no data, so both vectors must be complete before this
  // point.
  mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(data->indices.data());
  mesh.m_triangleIndexStride = 3 * sizeof(int);
  mesh.m_numVertices = int(data->vertices.size());
  mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(data->vertices.data());
  // A btVector3 holds four floats, of which Bullet reads the first three; the stride steps over
  // the padding.
  mesh.m_vertexStride = sizeof(btVector3);
  mesh.m_indexType = PHY_INTEGER;
  mesh.m_vertexType = PHY_FLOAT;
  data->array.addIndexedMesh(mesh, PHY_INTEGER);
  // The constructor builds the bounding volume tree at once from the triangles already added; true
  // asks for quantized bounds.
  out.shape.reset(new btBvhTriangleMeshShape(&data->array, true));
  out.data = data;
  return out;
}

}  // namespace km
