// The backend's meshes: uploading them, and each frame's list of what to draw (single
// meshes and the static batches).
#include <cstring>

#include "engine/render/gl_backend.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"

namespace km {

// Turns mesh data into GL buffers and rebuilds items_, which holds the static batches first and
// then each unmerged renderer that has triangles. CollectItems drives the rest: it observes the
// renderers, picks the lights and lets static_ settle, and only when that reports a change are the
// batches split by shadow and uploaded again. Single meshes go up on first use and are found again
// by version. Batch items point into batchMeshes_ and splits_, so neither may be resized while
// those items are in use.
GlRenderBackend::GpuMesh GlRenderBackend::UploadMesh(const MeshData& m,
                                                     const std::vector<Color>* colors,
                                                     const std::vector<Vec4>* materials,
                                                     const std::vector<float>* detailLayers) {
  GpuMesh g;
  // Position, normal, uv; then a merged mesh's colour, emission + smoothness and detail layer.
  const bool layers = colors && materials && detailLayers;
  // Floats per vertex: 3 + 3 + 2 = 8, with colour 12, with emission and smoothness 16, with the
  // detail layer 17 (68 bytes). Materials or layers without colours are left out.
  const int stride = colors ? (materials ? (layers ? 17 : 16) : 12) : 8;
  std::vector<float> v;
  v.reserve(m.positions.size() * size_t(stride));
  for (size_t i = 0; i < m.positions.size(); ++i) {
    // Normals or uvs shorter than the positions are filled with defaults, so each vertex keeps the
    // full stride and the offsets below hold.
    Vec3 p = m.positions[i], n = i < m.normals.size() ? m.normals[i] : Vec3::Up();
    Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2{};
    v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    if (colors) {
      Color c = i < colors->size() ? (*colors)[i] : Color::White();
      v.insert(v.end(), {c.r, c.g, c.b, c.a});
      if (materials) {
        Vec4 e = i < materials->size() ? (*materials)[i] : Vec4{};
        v.insert(v.end(), {e.x, e.y, e.z, e.w});
        if (layers) v.push_back(i < detailLayers->size() ? (*detailLayers)[i] : 0.0f);
      }
    }
  }
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glGenBuffers(1, &g.ibo);
  state_.BindVertexArray(g.vao);
  state_.BindArrayBuffer(g.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
  // The index buffer binding belongs to the bound vertex array, so g.vao must be bound here and
  // let go before any other index buffer is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * 4), m.indices.data(),
               GL_STATIC_DRAW);
  const GLsizei bytes = GLsizei(stride * sizeof(float));
  for (int a = 0; a < 3; ++a) glEnableVertexAttribArray(GLuint(a));
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, bytes, nullptr);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, bytes, reinterpret_cast<void*>(12));
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, bytes, reinterpret_cast<void*>(24));
  // Without the array the shader reads the current value: white (set in DrawFrame).
  if (colors) {
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, bytes, reinterpret_cast<void*>(32));
  }
  if (colors && materials) {
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, bytes, reinterpret_cast<void*>(48));
  }
  if (layers) {
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 1, GL_FLOAT, GL_FALSE, bytes, reinterpret_cast<void*>(64));
  }
  state_.BindVertexArray(0);
  g.count = GLsizei(m.indices.size());
  return g;
}

void GlRenderBackend::DeleteMesh(GpuMesh& g) {
  // A new array may get a deleted one's name: the cache must not take it as bound.
  state_.BindVertexArray(0);
  state_.BindArrayBuffer(0);
  glDeleteVertexArrays(1, &g.vao);
  glDeleteBuffers(1, &g.vbo);
  glDeleteBuffers(1, &g.ibo);
  g = GpuMesh{};
}

// Returns null for a mesh without indices, which the caller skips. The version is the key, so
// changed geometry is uploaded again only if its version changes too.
GlRenderBackend::GpuMesh* GlRenderBackend::MeshFor(const MeshRenderer& r) {
  const MeshData& m = r.Mesh();
  if (m.indices.empty()) return nullptr;
  auto it = meshes_.find(m.version);
  if (it != meshes_.end()) return &it->second;
  GpuMesh g = UploadMesh(m);
  g.source = r.SharedMesh();
  return &(meshes_[m.version] = g);
}

void GlRenderBackend::CollectItems(Engine& engine, bool streamMoving) {
  items_.clear();
  // Every renderer is looked at first, so the batches are up to date before any is drawn.
  std::vector<MeshRenderer*>& renderers = renderers_;
  engine.FindObjectsOfType(renderers);
  // Filled in the order of renderers, so one index serves both lists in the last loop.
  rendererTracks_.clear();
  if (!detailLayersSet_) {
    static_.SetDetailLayers([this](const std::string& path) { return DetailLayer(path); });
    detailLayersSet_ = true;
  }
  for (MeshRenderer* r : renderers)
    rendererTracks_.push_back(
        &static_.Observe(*r, PoseStamp(r->entity()), r->entity().Layer()));
  // The sun first: the batches' triangles are ordered by where its shadows can fall.
  lights_.clear();
  sun_ = nullptr;
  engine.FindObjectsOfType(allLights_);
  for (Light* l : allLights_) {
    if (l->KindOf() == Light::Kind::Directional) {
      // The strongest directional light becomes the sun; on a tie the first one found stays.
      if (!sun_ || l->intensity > sun_->intensity) sun_ = l;
    } else if (l->intensity > 0 && l->range > 0) {
      lights_.push_back(l);
    }
  }
  if (static_.Settle()) {
    for (GpuMesh& m : batchMeshes_) DeleteMesh(m);
    batchMeshes_.clear();
    ++batchesVersion_;
    // Splitting comes before the upload because it settles the order of the indices that the GL
    // buffers will hold.
    SplitReceivers();
    for (const StaticBatches::Batch& b : static_.Batches())
      batchMeshes_.push_back(UploadMesh(b.mesh, &b.colors, &b.materials, &b.detailLayers));
    MakeCasterCells();
    static_.ReleaseMeshes();  // the GL buffers hold them now
  }
  const auto& batches = static_.Batches();
  for (size_t i = 0; i < batches.size(); ++i) {
    const StaticBatches::Batch& b = batches[i];
    DrawItem it{b.material, b.twoSided, true, false, b.layer, &batchMeshes_[i], {}, {}, b.centre, b.radius};
    it.backdrop = b.backdrop;
    // splits_ is empty when no sun casts shadows, hence the bounds check.
    if (i < splits_.size() && splits_[i].used) it.split = &splits_[i];
    // A batch's vertices are already in world space, so its model and normal matrices are
    // identity; k = 0, 4 and 8 are the diagonal.
    const Mat4 identity;
    std::memcpy(it.model, identity.m, sizeof it.model);
    for (int k = 0; k < 9; ++k) it.normal[k] = k % 4 == 0 ? 1.0f : 0.0f;
    items_.push_back(it);
  }
  for (size_t i = 0; i < renderers.size(); ++i) {
    // The tracks stay valid: the frame's Settle only drops renderers it did not see.
    const StaticBatches::Track& track = *rendererTracks_[i];
    if (track.merged) continue;
    MeshRenderer* r = renderers[i];
    GpuMesh* g = MeshFor(*r);
    if (!g) continue;
    const Transform& t = r->transform();
    Vec3 s = t.LossyScale();
    Quat q = t.Rotation();
    const Mat4& model = track.model;
    // An odd number of negative scales flips the winding: (-1, 1, 1) is mirrored, while (-1, -1,
    // 1) is just a rotation.
    DrawItem it{r, StaticBatches::TwoSided(*r), false, s.x * s.y * s.z < 0, r->entity().Layer(),
                g, {}, {}, {}, 0};
    std::memcpy(it.model, model.m, sizeof it.model);
    auto inv = [](float v) { return std::fabs(v) > 1e-8f ? 1.0f / v : 0.0f; };
    // Rotation times inverse scale keeps normals perpendicular under uneven scaling: a scale of
    // (2, 1, 1) halves the first column. The results are not unit length, and a scale near zero
    // gives 0 rather than infinity.
    Vec3 cols[3] = {q * Vec3{inv(s.x), 0, 0}, q * Vec3{0, inv(s.y), 0}, q * Vec3{0, 0, inv(s.z)}};
    for (int c = 0; c < 3; ++c)
      for (int rr = 0; rr < 3; ++rr) it.normal[c * 3 + rr] = cols[c][rr];
    Vec3 lo = r->BoundsMin(), hi = r->BoundsMax();
    it.centre = model.MultiplyPoint((lo + hi) * 0.5f);
    float maxScale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    // Half the box's diagonal times the largest scale encloses the mesh however it is turned: a 2
    // x 2 x 1 box has a diagonal of 3, so scale (1, -3, 2) gives 4.5.
    it.radius = (hi - lo).Length() * 0.5f * maxScale;
    items_.push_back(it);
  }
  // Runs last, since it reads the single items gathered above and appends its groups to items_.
  if (streamMoving) StreamMovingMeshes();
}

// Gathers the triangles of all casting batches into one grid, then splits each receiving batch
// against it. Without a sun that casts shadows splits_ stays empty and batches are drawn whole.
void GlRenderBackend::SplitReceivers() {
  splits_.clear();
  CasterGrid stillCasters;  // only needed while the batches are ordered
  if (!sun_ || !sun_->shadows) return;
  const Quat sun = sun_->transform().Rotation();
  const LightFrame f = LightFrame::Of(sun);
  const auto& batches = static_.Batches();
  auto casts = [](const MeshRenderer& r) { return r.castShadows && !r.unlit && r.color.a >= 0.5f; };
  for (const StaticBatches::Batch& b : batches)
    if (casts(*b.material)) stillCasters.AddTriangles(f, b.mesh.positions, b.mesh.indices);
  stillCasters.Finish();
  // One entry per batch, so index i matches even where a batch is passed over and keeps its
  // default entry.
  splits_.resize(batches.size());
  for (size_t i = 0; i < batches.size(); ++i) {
    const MeshRenderer& r = *batches[i].material;
    // A receiver that also casts shades itself wherever it is: drawn whole.
    if (!r.receiveShadows || r.unlit || casts(r)) continue;
    splits_[i] = SplitForShadows(sun, stillCasters, batches[i].mesh.positions, static_.Indices(i),
                                 batches[i].backdrop ? StaticBatches::kCellSize : StaticBatches::kLightGrid,
                                 splitMinTriangles_);
  }
}

}  // namespace km
