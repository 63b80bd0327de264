// Primitive meshes. Triangles wind clockwise seen from outside in our left-handed space,
// and stay clockwise on screen (the view's z flip for OpenGL mirrors depth only).
#include <cmath>
#include <atomic>
#include <mutex>
#include <numbers>
#include <unordered_map>

#include "engine/render/mesh_renderer.h"

namespace km {

namespace {


// Each quad gets four vertices of its own, so faces that meet at an edge keep separate flat
// normals. `n` is stored as given and must agree with the winding.
void AddQuad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  // a b c d clockwise seen from the side `n` points to.
  uint32_t base = uint32_t(m.positions.size());
  for (Vec3 p : {a, b, c, d}) m.positions.push_back(p), m.normals.push_back(n);
  m.uvs.insert(m.uvs.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  // With base 4 this adds 4 5 6 and 4 6 7, two triangles sharing the diagonal from a to c.
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// A surface of revolution about y from a profile of (radius, height, normal) rings.
struct Ring {
  float r, y;
  Vec3 n;  // normal in the x/y plane at angle 0
};
// Rings must run from bottom to top, or the faces wind inward. At least two rings and one segment
// are needed, as both counts are divided by below.
MeshData Revolve(const std::vector<Ring>& rings, int segments) {
  MeshData m;
  for (size_t i = 0; i < rings.size(); ++i) {
    // One vertex more than there are segments: the last repeats the first one's position with u =
    // 1 instead of 0, so the texture does not run backwards across the closing strip.
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * kPi * float(s) / float(segments);
      float ca = std::cos(a), sa = std::sin(a);
      const Ring& r = rings[i];
      m.positions.push_back({r.r * ca, r.y, r.r * sa});
      m.normals.push_back(Vec3{r.n.x * ca, r.n.y, r.n.x * sa}.Normalized());
      m.uvs.push_back({float(s) / float(segments), float(i) / float(rings.size() - 1)});
    }
  }
  uint32_t row = uint32_t(segments + 1);
  for (uint32_t i = 0; i + 1 < rings.size(); ++i)
    for (uint32_t s = 0; s < uint32_t(segments); ++s) {
      // a and b lie on the lower ring, c and d above them. With 4 segments a row is 5 vertices, so
      // ring 1, step 2 gives a = 7, b = 8, c = 12, d = 13.
      uint32_t a = i * row + s, b = a + 1, c = a + row, d = c + 1;
      m.indices.insert(m.indices.end(), {a, c, d, a, d, b});
    }
  return m;
}

// A fan around a centre vertex. The rim is added anew rather than shared with the side, whose
// normals point outward instead of along y.
void AddCap(MeshData& m, float y, float r, int segments, bool up) {
  uint32_t centre = uint32_t(m.positions.size());
  Vec3 n{0, up ? 1.f : -1.f, 0};
  m.positions.push_back({0, y, 0});
  m.normals.push_back(n);
  m.uvs.push_back({0.5f, 0.5f});
  for (int s = 0; s <= segments; ++s) {
    float a = 2 * kPi * float(s) / float(segments);
    m.positions.push_back({r * std::cos(a), y, r * std::sin(a)});
    m.normals.push_back(n);
    m.uvs.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
  }
  for (uint32_t s = 0; s < uint32_t(segments); ++s) {
    uint32_t a = centre + 1 + s, b = a + 1;
    // The angle grows from +x to +z, which is counter-clockwise seen from above, so the upper cap
    // takes b before a and the lower one the reverse.
    if (up) m.indices.insert(m.indices.end(), {centre, b, a});
    else m.indices.insert(m.indices.end(), {centre, a, b});
  }
}
}  // namespace

// Side 1, centred on the origin: 24 vertices and 36 indices.
MeshData MeshData::Cube() {
  MeshData m;
  const float h = 0.5f;
  AddQuad(m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});  // back
  AddQuad(m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});        // front
  AddQuad(m, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});   // left
  AddQuad(m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});        // right
  AddQuad(m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});        // top
  AddQuad(m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});   // bottom
  return m;
}

// One quad of 10 by 10 at y = 0, wound to face up only.
MeshData MeshData::Plane() {
  MeshData m;
  AddQuad(m, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {0, 1, 0});
  return m;
}

MeshData MeshData::Sphere(int segments, int rings) {
  std::vector<Ring> prof;
  for (int i = 0; i <= rings; ++i) {
    // From -90 to 90 degrees, so the rings rise as Revolve needs. At the poles the radius shrinks
    // to about 0 and one triangle of each quad there collapses.
    float t = -kPi / 2 + kPi * float(i) / float(rings);
    prof.push_back({0.5f * std::cos(t), 0.5f * std::sin(t), {std::cos(t), std::sin(t), 0}});
  }
  return Revolve(prof, segments);
}

// Radius 0.5 and height 2, from y = -1 to 1.
MeshData MeshData::Cylinder(int segments) {
  MeshData m = Revolve({{0.5f, -1, {1, 0, 0}}, {0.5f, 1, {1, 0, 0}}}, segments);
  AddCap(m, 1, 0.5f, segments, true);
  AddCap(m, -1, 0.5f, segments, false);
  return m;
}

// Radius 0.5 and total height 2. Both halves include their equator, at y = -0.5 and 0.5, and the
// strip Revolve puts between those two rings is the straight wall. v follows the ring number, not
// the height: with `rings` 4 there are 10 rings, and the wall spans v from 4/9 to 5/9.
MeshData MeshData::Capsule(int segments, int rings) {
  std::vector<Ring> prof;
  for (int i = 0; i <= rings; ++i) {  // bottom half sphere
    float t = -kPi / 2 + kPi / 2 * float(i) / float(rings);
    prof.push_back({0.5f * std::cos(t), -0.5f + 0.5f * std::sin(t), {std::cos(t), std::sin(t), 0}});
  }
  for (int i = 0; i <= rings; ++i) {  // top half sphere
    float t = kPi / 2 * float(i) / float(rings);
    prof.push_back({0.5f * std::cos(t), 0.5f + 0.5f * std::sin(t), {std::cos(t), std::sin(t), 0}});
  }
  return Revolve(prof, segments);
}

// An unknown name returns false and leaves `out` untouched.
bool MeshData::Primitive(const std::string& name, MeshData& out) {
  if (name == "cube") out = Cube();
  else if (name == "sphere") out = Sphere();
  else if (name == "cylinder") out = Cylinder();
  else if (name == "capsule") out = Capsule();
  else if (name == "plane") out = Plane();
  else return false;
  return true;
}

// The first value handed out is 1; the atomic step gives concurrent callers different numbers.
uint64_t MeshData::NextVersion() {
  static std::atomic<uint64_t> next{0};
  return ++next;
}

std::shared_ptr<const MeshData> MeshData::SharedPrimitive(const std::string& name) {
  static std::mutex guard;
  static std::unordered_map<std::string, std::shared_ptr<const MeshData>> built;
  // Held while building too, so two threads asking for the same name get one mesh. Built meshes
  // stay in the map; an unknown name gives null and is not stored.
  std::lock_guard lock(guard);
  if (auto it = built.find(name); it != built.end()) return it->second;
  MeshData m;
  if (!Primitive(name, m)) return nullptr;
  m.ComputeNormals();
  // Stamped here because the mesh is const once shared.
  m.version = NextVersion();
  return built[name] = std::make_shared<const MeshData>(std::move(m));
}

void MeshData::ComputeNormals() {
  // A full set of normals is kept; a missing or partial one is rebuilt from nothing.
  if (!normals.empty() && normals.size() == positions.size()) return;
  normals.assign(positions.size(), Vec3{});
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
    // Clockwise a, b, c seen from outside: (b - a) x (c - a) points outward in left-handed space.
    Vec3 n = Cross(positions[b] - positions[a], positions[c] - positions[a]);
    // The cross product is added unnormalised: its length is twice the triangle's area, so large
    // triangles weigh more at a shared vertex.
    normals[a] += n, normals[b] += n, normals[c] += n;
  }
  // A vertex in no triangle, or whose sums cancel out, gets up instead of a division by zero.
  for (auto& n : normals) n = n.SqrLength() > 1e-20f ? n.Normalized() : Vec3::Up();
}

// Normals and uvs may be absent, but if present need one entry per position. An empty mesh passes.
bool MeshData::Valid() const {
  if (indices.size() % 3 != 0) return false;
  for (uint32_t i : indices)
    if (i >= positions.size()) return false;
  if (!normals.empty() && normals.size() != positions.size()) return false;
  if (!uvs.empty() && uvs.size() != positions.size()) return false;
  return true;
}

}  // namespace km
