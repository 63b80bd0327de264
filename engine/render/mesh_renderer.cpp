/*
 * Turns the component's fields into one immutable mesh and its object-space box. Creation runs
 * RebuildMesh, which takes a shared primitive or checks and assembles the inline arrays. Both
 * routes end in a SetMesh overload, which replaces mesh_ with a non-null mesh and then refreshes
 * the bounds.
 */
#include "engine/render/mesh_renderer.h"

#include <algorithm>

#include "engine/core/log.h"

namespace km {

KM_REGISTER_COMPONENT(MeshRenderer);

void MeshRenderer::VisitFields(FieldVisitor& v) {
  v.Field("primitive", primitive);
  v.Field("vertices", vertices);
  v.Field("indices", indices);
  v.Field("uvs", uvs);
  v.Field("normals", normals);
  v.Field("color", color);
  v.Field("emission", emission);
  v.Field("emissionIntensity", emissionIntensity);
  v.Field("texture", texture);
  v.Field("textureTiling", textureTiling);
  v.Field("detailTexture", detailTexture);
  v.Field("smoothness", smoothness);
  v.Field("castShadows", castShadows);
  v.Field("receiveShadows", receiveShadows);
  v.Field("unlit", unlit);
}

void MeshRenderer::OnCreate() { RebuildMesh(); }

void MeshRenderer::RebuildMesh() {
  if (primitive != "mesh") {
    // A shared pointer picks the overload that keeps the mesh's version, so renderers of one
    // primitive go on sharing one upload.
    if (auto shared = MeshData::SharedPrimitive(primitive)) return SetMesh(std::move(shared));
    Log::Error("MeshRenderer on '" + entity().Path() + "': unknown primitive '" + primitive +
               "' (cube, sphere, cylinder, capsule, plane or mesh); drawing a cube");
    return SetMesh(MeshData::SharedPrimitive("cube"));
  }
  MeshData m;
  {
    m.positions = vertices;
    bool ok = indices.size() % 3 == 0;
    for (int i : indices) {
      if (i < 0 || size_t(i) >= vertices.size()) ok = false;
      // A negative index has already cleared ok; the clamp only stops the cast wrapping -1 to
      // 4294967295 before the mesh is dropped below.
      m.indices.push_back(uint32_t(std::max(i, 0)));
    }
    // Two numbers per vertex: 4 vertices need exactly 8, and any other non-zero count drops the
    // uvs but keeps the mesh.
    if (uvs.size() == vertices.size() * 2)
      for (size_t i = 0; i < vertices.size(); ++i) m.uvs.push_back({uvs[2 * i], uvs[2 * i + 1]});
    else if (!uvs.empty())
      Log::Error("MeshRenderer on '" + entity().Path() + "': " + std::to_string(uvs.size()) +
                 " uv numbers for " + std::to_string(vertices.size()) + " vertices; uvs ignored");
    if (normals.size() == vertices.size()) {
      // A normal of almost no length has no direction to scale up, so it becomes straight up
      // instead of dividing by zero.
      for (Vec3 n : normals) m.normals.push_back(n.SqrLength() > 1e-20f ? n.Normalized() : Vec3::Up());
    } else if (!normals.empty()) {
      Log::Error("MeshRenderer on '" + entity().Path() + "': " + std::to_string(normals.size()) +
                 " normals for " + std::to_string(vertices.size()) + " vertices; normals worked out from the faces");
    }
    if (!ok) {
      Log::Error("MeshRenderer on '" + entity().Path() +
                 "': indices must be triangles of vertex numbers below " +
                 std::to_string(vertices.size()) + "; drawing nothing");
      m = MeshData{};
    }
    m.ComputeNormals();
  }
  SetMesh(std::move(m));
}

void MeshRenderer::SetMesh(MeshData mesh) {
  if (!mesh.Valid()) {
    Log::Error("MeshRenderer on '" + entity().Path() + "': invalid mesh; drawing nothing");
    mesh = MeshData{};
  }
  mesh.ComputeNormals();
  // Stamped while the mesh is still writable: under an old number the backend could not tell that
  // the geometry changed.
  mesh.version = MeshData::NextVersion();
  mesh_ = std::make_shared<const MeshData>(std::move(mesh));
  TakeBounds();
}

void MeshRenderer::SetMesh(std::shared_ptr<const MeshData> mesh) {
  // Null becomes an empty mesh because Mesh() dereferences the pointer unchecked.
  mesh_ = mesh ? std::move(mesh) : std::make_shared<const MeshData>();
  TakeBounds();
}

void MeshRenderer::TakeBounds() {
  boundsMin_ = boundsMax_ = Vec3{};
  if (mesh_->positions.empty()) return;
  // Starting from a real vertex keeps the origin out of the box: x from 2 to 5 gives 2..5, not
  // 0..5.
  boundsMin_ = boundsMax_ = mesh_->positions[0];
  for (Vec3 p : mesh_->positions)
    for (int k = 0; k < 3; ++k)
      boundsMin_[k] = std::min(boundsMin_[k], p[k]), boundsMax_[k] = std::max(boundsMax_[k], p[k]);
}

}  // namespace km
