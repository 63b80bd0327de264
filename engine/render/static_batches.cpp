#include "engine/render/static_batches.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/entity.h"

namespace km {

namespace {

// Everything of a renderer that the drawing reads besides its mesh, place and colour.
struct MaterialBytes {
  std::string bytes;
  explicit MaterialBytes(const MeshRenderer& r, int layer) {
    auto add = [&](const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); };
    auto addf = [&](float f) { add(&f, sizeof f); };
    // The colour, emission and smoothness go per vertex, the tiling into the uvs, and a
    // detail texture is a layer of the texture array named per vertex: meshes differing
    // only in those share a batch. Whether a mesh wears a detail texture at all still
    // parts them, so plain pixels never pay for a look-up.
    addf(r.color.a);
    const bool detail = r.detailTexture && !r.texture.Empty();
    const char flags[5] = {char(r.castShadows), char(r.receiveShadows), char(r.unlit),
                           char(StaticBatches::TwoSided(r)), char(detail)};
    add(flags, sizeof flags);
    add(&layer, sizeof layer);
    if (!detail) bytes += r.texture.path;
  }
};

uint64_t Hash(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

// The hash of MaterialBytes and the colour, without building a string (every renderer, every
// frame): a word at a time.
uint64_t MaterialHash(const MeshRenderer& r, int layer) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t word) {
    h = (h ^ word) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  };
  auto bits = [](float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return uint64_t(u);
  };
  mix(bits(r.color.r) | bits(r.color.g) << 32);
  mix(bits(r.color.b) | bits(r.color.a) << 32);
  mix(bits(r.emission.r) | bits(r.emission.g) << 32);
  mix(bits(r.emission.b) | bits(r.emissionIntensity) << 32);
  mix(bits(r.textureTiling.x) | bits(r.textureTiling.y) << 32);
  mix(bits(r.smoothness) | uint64_t(uint32_t(layer)) << 32);
  mix(uint64_t(r.castShadows) | uint64_t(r.receiveShadows) << 8 | uint64_t(r.unlit) << 16 |
      uint64_t(StaticBatches::TwoSided(r)) << 24 | uint64_t(r.detailTexture) << 32);
  if (!r.texture.path.empty()) mix(std::hash<std::string_view>{}(r.texture.path));
  return h;
}

// Transparent meshes are sorted back to front one by one, so they are never merged.
bool Mergeable(const MeshRenderer& r) { return r.color.a >= 0.999f && !r.Mesh().indices.empty(); }


// A corner of a cut triangle.
struct Corner {
  Vec3 p, n;
  Vec2 uv;
};
using Poly = std::vector<Corner>;

static_assert(sizeof(Corner) == 8 * sizeof(float));
struct CornerKey {
  size_t batch, member;  // corners are shared within one member: others differ in colour
  float bits[8];
  bool operator==(const CornerKey& o) const {
    return batch == o.batch && member == o.member && std::memcmp(bits, o.bits, sizeof bits) == 0;
  }
};
struct CornerKeyHash {
  size_t operator()(const CornerKey& k) const {
    uint64_t h = (1469598103934665603ull ^ k.batch) * 1099511628211ull ^ k.member;
    const auto* b = reinterpret_cast<const unsigned char*>(k.bits);
    for (size_t i = 0; i < sizeof k.bits; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return size_t(h);
  }
};

// Where the edge a-b crosses the plane p[axis] = c. Worked out from the endpoints in a fixed
// order, so the two triangles sharing the edge get the very same point and no crack opens.
Corner Cross(const Corner& a0, const Corner& b0, int axis, float c) {
  auto before = [](const Vec3& x, const Vec3& y) {
    return std::tie(x.x, x.y, x.z) < std::tie(y.x, y.y, y.z);
  };
  const Corner& a = before(a0.p, b0.p) ? a0 : b0;
  const Corner& b = before(a0.p, b0.p) ? b0 : a0;
  float t = (c - a.p[axis]) / (b.p[axis] - a.p[axis]);
  Corner x{a.p + (b.p - a.p) * t, a.n + (b.n - a.n) * t,
           {a.uv.x + (b.uv.x - a.uv.x) * t, a.uv.y + (b.uv.y - a.uv.y) * t}};
  x.p[axis] = c;
  return x;
}

// Splits a convex polygon by the plane p[axis] = c into the parts below and at or above it.
void Split(const Poly& poly, int axis, float c, Poly& lo, Poly& hi) {
  lo.clear();
  hi.clear();
  for (size_t i = 0; i < poly.size(); ++i) {
    const Corner& a = poly[i];
    const Corner& b = poly[(i + 1) % poly.size()];
    const bool aLo = a.p[axis] < c, bLo = b.p[axis] < c;
    (aLo ? lo : hi).push_back(a);
    if (aLo != bLo) {
      Corner x = Cross(a, b, axis, c);
      lo.push_back(x);
      if (a.p[axis] != c && b.p[axis] != c) hi.push_back(x);  // else hi has it already
    }
  }
}

// Cuts a triangle along the lighting grid's lines of x and z (a backdrop's along the cells').
// False (nothing written) when it lies within one grid square or is too big to cut.
bool CutByGrid(const uint32_t tri[3], const std::vector<Vec3>& world,
               const std::vector<Vec3>& normals, const std::vector<Vec2>& uvs, bool backdrop,
               std::vector<Poly>& out, float& grid) {
  float lo[2], hi[2];
  const int axes[2] = {0, 2};
  for (int k = 0; k < 2; ++k) {
    lo[k] = hi[k] = world[tri[0]][axes[k]];
    for (int i = 1; i < 3; ++i)
      lo[k] = std::min(lo[k], world[tri[i]][axes[k]]), hi[k] = std::max(hi[k], world[tri[i]][axes[k]]);
  }
  // Backdrops (a valley a kilometre wide) would turn into hundreds of thousands of pieces on
  // the lighting grid: they are cut on the cells' grid, which is fine enough for the fog
  // (tens of metres) and leaves lamps out, as their light at the far corners is none.
  const float size = std::max(hi[0] - lo[0], hi[1] - lo[1]);
  const float g = size > StaticBatches::kCellSize || backdrop ? StaticBatches::kCellSize
                                                              : StaticBatches::kLightGrid;
  grid = g;
  if (size > 64 * StaticBatches::kCellSize) return false;
  if (std::floor(lo[0] / g) == std::floor(hi[0] / g) && std::floor(lo[1] / g) == std::floor(hi[1] / g))
    return false;
  out.clear();
  Poly start;
  for (int i = 0; i < 3; ++i)
    start.push_back({world[tri[i]], normals[tri[i]], tri[i] < uvs.size() ? uvs[tri[i]] : Vec2{}});
  // Strips across x first, then each strip across z.
  std::vector<Poly> strips;
  Poly rest = start, below, above;
  for (float c = (std::floor(lo[0] / g) + 1) * g; c < hi[0]; c += g) {
    Split(rest, 0, c, below, above);
    if (below.size() >= 3) strips.push_back(below);
    rest = above;
  }
  if (rest.size() >= 3) strips.push_back(rest);
  for (Poly& strip : strips) {
    rest = strip;
    for (float c = (std::floor(lo[1] / g) + 1) * g; c < hi[1]; c += g) {
      Split(rest, 2, c, below, above);
      if (below.size() >= 3) out.push_back(below);
      rest = above;
    }
    if (rest.size() >= 3) out.push_back(rest);
  }
  return true;
}

}  // namespace

const StaticBatches::Track& StaticBatches::Observe(const MeshRenderer& r, uint64_t poseStamp,
                                                   int layer) {
  auto [it, added] = tracks_.try_emplace(&r);
  Track& t = it->second;
  bool moved = false;
  if (added || t.poseStamp != poseStamp) {
    const Transform& tr = r.transform();
    const Mat4 model = Mat4::TRS(tr.Position(), tr.Rotation(), tr.LossyScale());
    moved = added || std::memcmp(t.model.m, model.m, sizeof model.m) != 0;
    t.model = model;
    t.poseStamp = poseStamp;
  }
  const uint64_t mesh = r.Mesh().version, material = MaterialHash(r, layer);
  if (moved || t.meshVersion != mesh || t.materialHash != material || t.layer != layer) {
    if (!added && t.merged) {
      t.mover = true;
      dirty_ = true;
    }
    t.meshVersion = mesh;
    t.materialHash = material;
    t.layer = layer;
    t.stableFrames = 0;
  } else if (t.stableFrames < kSettleFrames) {
    // A pointer reused by a new renderer has a new mesh version, so it starts over above.
    if (++t.stableFrames == kSettleFrames && !t.mover && Mergeable(r)) dirty_ = true;
  }
  t.seen = frame_;
  return t;
}

bool StaticBatches::Settle() {
  for (auto it = tracks_.begin(); it != tracks_.end();) {
    if (it->second.seen != frame_) {
      if (it->second.merged) dirty_ = true;
      it = tracks_.erase(it);
    } else {
      ++it;
    }
  }
  ++frame_;
  if (!dirty_) return false;
  dirty_ = false;
  Rebuild();
  return true;
}

bool StaticBatches::Merged(const MeshRenderer* r) const {
  auto it = tracks_.find(r);
  return it != tracks_.end() && it->second.merged;
}

size_t StaticBatches::MergedCount() const {
  size_t n = 0;
  for (const auto& [r, t] : tracks_) n += t.merged ? 1 : 0;
  return n;
}

void StaticBatches::ReleaseMeshes() {
  for (Batch& b : batches_) {
    b.mesh = MeshData{};
    std::vector<Color>().swap(b.colors);
    std::vector<Vec4>().swap(b.materials);
    std::vector<float>().swap(b.detailLayers);
  }
}

void StaticBatches::Clear() {
  tracks_.clear();
  batches_.clear();
  dirty_ = false;
}

void StaticBatches::Rebuild() {
  batches_.clear();
  // Members in a fixed order (by material, then by where they are), so a rebuild of the
  // same scene gives the same batches whatever order the renderers came in.
  struct Member {
    const MeshRenderer* r;
    Track* t;
    std::string material;
  };
  std::vector<Member> members;
  for (auto& [r, t] : tracks_) {
    t.merged = !t.mover && t.stableFrames >= kSettleFrames && Mergeable(*r);
    if (t.merged) members.push_back({r, &t, MaterialBytes(*r, t.layer).bytes});
  }
  std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
    if (a.material != b.material) return a.material < b.material;
    return std::memcmp(a.t->model.m + 12, b.t->model.m + 12, 3 * sizeof(float)) < 0;
  });

  struct Key {
    uint64_t material;
    int cx, cz;
    bool operator<(const Key& o) const {
      return std::tie(material, cx, cz) < std::tie(o.material, o.cx, o.cz);
    }
  };
  std::map<Key, size_t> index;
  std::vector<Vec3> world, normals;
  std::vector<int> remap, remapBatch;
  std::vector<Poly> pieces;
  std::unordered_map<CornerKey, uint32_t, CornerKeyHash> shared;
  std::vector<uint32_t> corners;
  for (size_t memberIndex = 0; memberIndex < members.size(); ++memberIndex) {
    const Member& m = members[memberIndex];
    const MeshData& mesh = m.r->Mesh();
    const Color e = m.r->emission * m.r->emissionIntensity;
    const Vec4 look{e.r, e.g, e.b, std::clamp(m.r->smoothness, 0.0f, 1.0f)};
    const Mat4& model = m.t->model;
    // The member's detail layer, and its tiling put into the uvs so the batch draws with
    // none: the shader takes (u, 1 - v) * tiling, so v goes to 1 - (1 - v) * tiling.
    float detailLayer = 0;
    if (m.r->detailTexture && !m.r->texture.Empty() && detailLayers_)
      detailLayer = float(std::max(0, detailLayers_(m.r->texture.path)));
    const Vec2 tiling = m.r->textureTiling;
    auto tiled = [&tiling](Vec2 uv) { return Vec2{uv.x * tiling.x, 1 - (1 - uv.y) * tiling.y}; };
    // Normals go through the inverse transpose of the model's 3 x 3 part.
    float a[9];
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) a[c * 3 + r] = model(r, c);
    float det = a[0] * (a[4] * a[8] - a[7] * a[5]) - a[3] * (a[1] * a[8] - a[7] * a[2]) +
                a[6] * (a[1] * a[5] - a[4] * a[2]);
    const bool mirrored = det < 0;
    // Columns of the inverse transpose (times the determinant) are cofactors of the columns.
    const Vec3 c0{a[0], a[1], a[2]}, c1{a[3], a[4], a[5]}, c2{a[6], a[7], a[8]};
    const Vec3 r0 = Cross(c1, c2), r1 = Cross(c2, c0), r2 = Cross(c0, c1);
    world.resize(mesh.positions.size());
    normals.resize(mesh.positions.size());
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
      Vec3 p = mesh.positions[i];
      world[i] = {model(0, 0) * p.x + model(0, 1) * p.y + model(0, 2) * p.z + model(0, 3),
                  model(1, 0) * p.x + model(1, 1) * p.y + model(1, 2) * p.z + model(1, 3),
                  model(2, 0) * p.x + model(2, 1) * p.y + model(2, 2) * p.z + model(2, 3)};
      Vec3 n = i < mesh.normals.size() ? mesh.normals[i] : Vec3::Up();
      Vec3 wn = r0 * n.x + r1 * n.y + r2 * n.z;
      float l = wn.Length();
      normals[i] = l > 1e-12f ? wn * (det < 0 ? -1.0f / l : 1.0f / l) : Vec3::Up();
    }
    remap.assign(mesh.positions.size(), -1);
    remapBatch.assign(mesh.positions.size(), -1);
    const uint64_t material = Hash(m.material);
    const bool cut = !m.r->unlit;
    bool backdrop = false;
    if (!world.empty()) {
      Vec3 lo = world[0], hi = lo;
      for (const Vec3& p : world)
        for (int k : {0, 2}) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
      backdrop = std::max(hi.x - lo.x, hi.z - lo.z) > kBackdropSize;
    }
    // A backdrop's pieces gather in wider cells: one draw for a stretch of valley.
    auto batchFor = [&](Vec3 centroid, float cell = kCellSize) -> size_t {
      Key key{material, int(std::floor(centroid.x / cell)), int(std::floor(centroid.z / cell))};
      if (cell != kCellSize) key.cx += 1 << 20;  // apart from the ordinary cells' numbers
      auto [at, added] = index.try_emplace(key, batches_.size());
      if (added)
        batches_.push_back({m.r, TwoSided(*m.r), m.t->layer, cut && cell != kCellSize, MeshData{}, {}, {},
                            {}, Vec3{}, 0});
      return at->second;
    };
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
      uint32_t tri[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
      if (mirrored) std::swap(tri[1], tri[2]);  // keeps the outside facing out
      float grid = 0;
      if (cut && CutByGrid(tri, world, normals, mesh.uvs, backdrop, pieces, grid)) {
        const float cell = grid > kLightGrid ? 4 * kCellSize : kCellSize;
        for (const Poly& poly : pieces) {
          Vec3 c{};
          for (const Corner& k : poly) c = c + k.p;
          const size_t at = batchFor(c * (1.0f / float(poly.size())), cell);
          Batch& b = batches_[at];
          // Neighbouring pieces share their cut corners bit for bit: each is shaded once.
          corners.clear();
          for (const Corner& k : poly) {
            CornerKey key{at, memberIndex, {}};
            std::memcpy(key.bits, &k, sizeof key.bits);
            auto [found, added] = shared.try_emplace(key, uint32_t(b.mesh.positions.size()));
            if (added) {
              b.mesh.positions.push_back(k.p);
              b.mesh.normals.push_back(k.n);
              b.mesh.uvs.push_back(tiled(k.uv));
              b.colors.push_back(m.r->color);
              b.materials.push_back(look);
              b.detailLayers.push_back(detailLayer);
            }
            corners.push_back(found->second);
          }
          for (size_t i = 1; i + 1 < corners.size(); ++i)
            b.mesh.indices.insert(b.mesh.indices.end(), {corners[0], corners[i], corners[i + 1]});
        }
        continue;
      }
      Vec3 c = (world[tri[0]] + world[tri[1]] + world[tri[2]]) * (1.0f / 3.0f);
      // Unlit meshes take no lamps and no shadow: wider cells, only for leaving out what
      // is out of view (the minimap's course is one or two draws, not one per cell).
      const size_t at = batchFor(c, cut && !backdrop ? kCellSize : 4 * kCellSize);
      Batch& b = batches_[at];
      for (uint32_t v : tri) {
        if (remapBatch[v] != int(at)) {
          remapBatch[v] = int(at);
          remap[v] = int(b.mesh.positions.size());
          b.mesh.positions.push_back(world[v]);
          b.mesh.normals.push_back(normals[v]);
          b.mesh.uvs.push_back(tiled(v < mesh.uvs.size() ? mesh.uvs[v] : Vec2{}));
          b.colors.push_back(m.r->color);
          b.materials.push_back(look);
          b.detailLayers.push_back(detailLayer);
        }
        b.mesh.indices.push_back(uint32_t(remap[v]));
      }
    }
  }
  for (Batch& b : batches_) {
    Vec3 lo = b.mesh.positions[0], hi = lo;
    for (Vec3 p : b.mesh.positions)
      for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
    b.centre = (lo + hi) * 0.5f;
    b.radius = (hi - lo).Length() * 0.5f;
  }
}

}  // namespace km
