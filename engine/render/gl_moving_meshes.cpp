// The moving meshes' stream: small plain meshes that are not merged (the bike's parts, the
// rider's limbs: forty-odd meshes that each cost a draw) are put into world space on the
// processor each frame, laid out as a merged mesh's vertices (colour, emission and
// smoothness per vertex), into one stream uploaded once; the meshes of one way of drawing
// near each other share a draw. Their look is what it was: each was small enough to take
// its lamps per vertex, as a merged mesh does.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/gl_backend.h"
#include "engine/render/mesh_renderer.h"

namespace km {

namespace {

constexpr int kStreamStride = 17;         // floats a vertex, as UploadMesh lays out a batch's
constexpr size_t kMostStreamedVertices = 1024;  // bigger meshes keep their own upload

}  // namespace

void GlRenderBackend::StreamMovingMeshes() {
  movingGroups_.clear();
  movingGroupOf_.assign(items_.size(), -1);
  streamVerts_.clear();
  streamIndices_.clear();
  const size_t singles = items_.size();
  for (size_t i = 0; i < singles; ++i) {
    const DrawItem& it = items_[i];
    const MeshRenderer& r = *it.mat;
    // Plain, opaque and small: drawn alone it took its lamps per vertex (see PlanCamera).
    if (it.vertexColors || !r.texture.Empty() || r.color.a < 0.999f ||
        it.radius > StaticBatches::kLightGrid || r.Mesh().positions.size() > kMostStreamedVertices)
      continue;
    const int cx = int(std::floor(it.centre.x / StaticBatches::kCellSize));
    const int cz = int(std::floor(it.centre.z / StaticBatches::kCellSize));
    int g = -1;
    for (size_t k = 0; k < movingGroups_.size(); ++k) {
      const MovingGroup& m = movingGroups_[k];
      if (m.layer == it.layer && m.cx == cx && m.cz == cz && m.twoSided == it.twoSided &&
          m.unlit == r.unlit && m.receiveShadows == r.receiveShadows) {
        g = int(k);
        break;
      }
    }
    const Vec3 reach{it.radius, it.radius, it.radius};
    if (g < 0) {
      g = int(movingGroups_.size());
      movingGroups_.push_back({&r, it.layer, cx, cz, it.twoSided, r.unlit, r.receiveShadows,
                               it.centre - reach, it.centre + reach});
    }
    MovingGroup& m = movingGroups_[size_t(g)];
    for (int k = 0; k < 3; ++k) {
      m.lo[k] = std::min(m.lo[k], it.centre[k] - it.radius);
      m.hi[k] = std::max(m.hi[k], it.centre[k] + it.radius);
    }
    movingGroupOf_[i] = g;
  }
  if (movingGroups_.empty()) return;

  if (streamMeshes_.size() < movingGroups_.size()) streamMeshes_.resize(movingGroups_.size());
  for (size_t g = 0; g < movingGroups_.size(); ++g) {
    const size_t first = streamIndices_.size();
    for (size_t i = 0; i < singles; ++i) {
      if (movingGroupOf_[i] != int(g)) continue;
      DrawItem& it = items_[i];
      it.streamed = true;
      const MeshRenderer& r = *it.mat;
      const MeshData& mesh = r.Mesh();
      const float* a = it.model;  // column major
      const float* n = it.normal;  // three columns
      const Color e = r.emission * r.emissionIntensity;
      const float smooth = Clamp01(r.smoothness);
      const uint32_t base = uint32_t(streamVerts_.size() / kStreamStride);
      for (size_t v = 0; v < mesh.positions.size(); ++v) {
        const Vec3 p = mesh.positions[v];
        const Vec3 q = v < mesh.normals.size() ? mesh.normals[v] : Vec3::Up();
        Vec3 wn{n[0] * q.x + n[3] * q.y + n[6] * q.z, n[1] * q.x + n[4] * q.y + n[7] * q.z,
                n[2] * q.x + n[5] * q.y + n[8] * q.z};
        const float l = wn.Length();
        wn = l > 1e-12f ? wn * (1.0f / l) : Vec3::Up();
        streamVerts_.insert(streamVerts_.end(),
                            {a[0] * p.x + a[4] * p.y + a[8] * p.z + a[12],
                             a[1] * p.x + a[5] * p.y + a[9] * p.z + a[13],
                             a[2] * p.x + a[6] * p.y + a[10] * p.z + a[14], wn.x, wn.y, wn.z, 0, 0,
                             r.color.r, r.color.g, r.color.b, r.color.a, e.r, e.g, e.b, smooth, 0});
      }
      // A mirrored mesh's winding is turned back, so the stream is drawn one way.
      for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const uint32_t i0 = mesh.indices[t], i1 = mesh.indices[t + 1], i2 = mesh.indices[t + 2];
        if (it.mirrored)
          streamIndices_.insert(streamIndices_.end(), {base + i0, base + i2, base + i1});
        else
          streamIndices_.insert(streamIndices_.end(), {base + i0, base + i1, base + i2});
      }
    }
    GpuMesh& sm = streamMeshes_[g];
    sm.firstIndex = first;
    sm.count = GLsizei(streamIndices_.size() - first);
  }

  if (!streamVao_) {
    glGenVertexArrays(1, &streamVao_);
    glGenBuffers(1, &streamVbo_);
    glGenBuffers(1, &streamIbo_);
    state_.BindVertexArray(streamVao_);
    state_.BindArrayBuffer(streamVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo_);
    const GLsizei bytes = GLsizei(kStreamStride * sizeof(float));
    const int sizes[6] = {3, 3, 2, 4, 4, 1};
    size_t at = 0;
    for (GLuint k = 0; k < 6; ++k) {
      glEnableVertexAttribArray(k);
      glVertexAttribPointer(k, sizes[k], GL_FLOAT, GL_FALSE, bytes, reinterpret_cast<void*>(at));
      at += size_t(sizes[k]) * sizeof(float);
    }
  }
  // New storage each frame: the previous frame may still be drawn from the old one.
  state_.BindVertexArray(streamVao_);
  state_.BindArrayBuffer(streamVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(streamVerts_.size() * sizeof(float)), streamVerts_.data(),
               GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(streamIndices_.size() * sizeof(uint32_t)),
               streamIndices_.data(), GL_STREAM_DRAW);

  const Mat4 identity;
  for (size_t g = 0; g < movingGroups_.size(); ++g) {
    const MovingGroup& m = movingGroups_[g];
    GpuMesh& sm = streamMeshes_[g];
    sm.vao = streamVao_;
    DrawItem it{m.mat, m.twoSided, true, false, m.layer, &sm, {}, {}, (m.lo + m.hi) * 0.5f,
                (m.hi - m.lo).Length() * 0.5f};
    std::memcpy(it.model, identity.m, sizeof it.model);
    for (int k = 0; k < 9; ++k) it.normal[k] = k % 4 == 0 ? 1.0f : 0.0f;
    items_.push_back(it);
  }
}

void GlRenderBackend::DeleteMovingStream() {
  if (!streamVao_) return;
  state_.BindVertexArray(0);
  state_.BindArrayBuffer(0);
  glDeleteVertexArrays(1, &streamVao_);
  glDeleteBuffers(1, &streamVbo_);
  glDeleteBuffers(1, &streamIbo_);
  streamVao_ = streamVbo_ = streamIbo_ = 0;
}

}  // namespace km
