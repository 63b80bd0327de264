// The ground the levels draw (tools/make_levels.py writes them): wherever the bike can ride
// (each strip's collider), the drawn ground, road or kerb lies over it at its height, so no
// hole opens in the picture; and the middle of the road is drawn once, with no ground under
// it (hidden pixels cost a software rasterizer as much as seen ones). The terrain round the
// course leaves out only ground the strips hide from every side, without cracks, and leaves
// out most of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace km::game::testing {
namespace {

using nlohmann::json;

struct P3 {
  double x, y, z;
};

// Triangles seen from above (x, z), with their heights, found through a grid of buckets.
class Surface {
 public:
  void Add(const json& fields, bool topsOnly) {
    std::vector<P3> v;
    for (const json& p : fields.at("vertices")) v.push_back({p[0], p[1], p[2]});
    const json& idx = fields.at("indices");
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
      const P3 a = v[idx[t]], b = v[idx[t + 1]], c = v[idx[t + 2]];
      // A top faces up or down (its normal's y over its length): skirts and caps stand.
      const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, wx = c.x - a.x, wy = c.y - a.y,
                   wz = c.z - a.z;
      const double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
      const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
      if (len < 1e-9 || (topsOnly && std::abs(ny) < 0.9 * len)) continue;
      const int id = int(tris_.size());
      tris_.push_back({a, b, c});
      const auto [x0, x1] = std::minmax({a.x, b.x, c.x});
      const auto [z0, z1] = std::minmax({a.z, b.z, c.z});
      for (int i = Cell(x0); i <= Cell(x1); ++i)
        for (int k = Cell(z0); k <= Cell(z1); ++k) buckets_[{i, k}].push_back(id);
    }
  }
  // The height of the surface at (x, z), if a triangle lies over it.
  std::optional<double> HeightAt(double x, double z) const {
    auto it = buckets_.find({Cell(x), Cell(z)});
    if (it == buckets_.end()) return std::nullopt;
    for (int id : it->second) {
      const Tri& t = tris_[id];
      const double d = (t.b.z - t.c.z) * (t.a.x - t.c.x) + (t.c.x - t.b.x) * (t.a.z - t.c.z);
      if (std::abs(d) < 1e-12) continue;
      const double l0 = ((t.b.z - t.c.z) * (x - t.c.x) + (t.c.x - t.b.x) * (z - t.c.z)) / d;
      const double l1 = ((t.c.z - t.a.z) * (x - t.c.x) + (t.a.x - t.c.x) * (z - t.c.z)) / d;
      const double l2 = 1 - l0 - l1;
      const double eps = -1e-7;
      if (l0 >= eps && l1 >= eps && l2 >= eps) return l0 * t.a.y + l1 * t.b.y + l2 * t.c.y;
    }
    return std::nullopt;
  }
  struct Tri {
    P3 a, b, c;
  };
  const std::vector<Tri>& Tris() const { return tris_; }
  bool Empty() const { return tris_.empty(); }

 private:
  static int Cell(double v) { return int(std::floor(v / 4.0)); }
  std::vector<Tri> tris_;
  std::map<std::pair<int, int>, std::vector<int>> buckets_;
};

const json* Child(const json& e, const std::string& name) {
  auto children = e.find("children");
  if (children == e.end()) return nullptr;
  for (const json& c : *children)
    if (c.value("name", "") == name) return &c;
  return nullptr;
}

const json& Fields(const json& e) { return e.at("components").at(0).at("fields"); }

json LoadScene(const std::string& name) {
  std::ifstream in(std::string(KM_ASSET_DIR) + "/Scenes/" + name + ".json");
  return json::parse(in);
}

class LevelGround : public ::testing::TestWithParam<std::string> {};

TEST_P(LevelGround, WhereTheBikeRidesTheGroundOrTheRoadIsDrawnAndTheRoadsMiddleOnce) {
  const json scene = LoadScene(GetParam());
  const json* course = nullptr;
  for (const json& e : scene.at("entities"))
    if (e.value("name", "") == "Course") course = &e;
  ASSERT_NE(course, nullptr);
  int strips = 0, roads = 0;
  for (const json& strip : course->at("children")) {
    const json *ground = Child(strip, "Ground"), *collider = Child(strip, "Collider"),
               *road = Child(strip, "Road");
    ASSERT_TRUE(ground && collider) << strip.value("name", "");
    ++strips;
    Surface tops, roadTop, kerbs, ride;
    tops.Add(Fields(*ground), true);
    ride.Add(Fields(*collider), false);
    if (road) roadTop.Add(Fields(*road), false), ++roads;
    for (const char* kerb : {"KerbL", "KerbR"})
      if (const json* k = Child(strip, kerb)) kerbs.Add(Fields(*k), false);
    // Points spread over every triangle the bike rides on, edges included.
    int uncovered = 0, misplaced = 0, samples = 0;
    constexpr int n = 6;
    for (const auto& t : ride.Tris())
      for (int i = 0; i <= n; ++i)
        for (int j = 0; i + j <= n; ++j) {
          // A hair inside the triangle: its edges are shared with the next one's.
          const double a = (i + 0.01) / (n + 0.03), b = (j + 0.01) / (n + 0.03), c = 1 - a - b;
          const double x = a * t.a.x + b * t.b.x + c * t.c.x, z = a * t.a.z + b * t.b.z + c * t.c.z;
          const double y = a * t.a.y + b * t.b.y + c * t.c.y;
          ++samples;
          std::optional<double> drawn = kerbs.HeightAt(x, z);
          if (!drawn) drawn = roadTop.HeightAt(x, z);
          if (!drawn) drawn = tops.HeightAt(x, z);
          if (!drawn) {
            if (++uncovered <= 3) ADD_FAILURE() << strip["name"] << ": nothing drawn at " << x << ", " << z;
          } else if (*drawn < y - 1e-3 || *drawn > y + 0.03) {
            if (++misplaced <= 3)
              ADD_FAILURE() << strip["name"] << ": drawn at height " << *drawn << " where the bike rides at " << y;
          }
        }
    EXPECT_EQ(uncovered, 0) << strip["name"] << " of " << samples << " points";
    EXPECT_EQ(misplaced, 0) << strip["name"];
    if (!road) continue;
    // The middle of every road triangle lies over no ground.
    int doubled = 0;
    for (const auto& t : roadTop.Tris()) {
      const double x = (t.a.x + t.b.x + t.c.x) / 3, z = (t.a.z + t.b.z + t.c.z) / 3;
      if (tops.HeightAt(x, z)) ++doubled;
    }
    EXPECT_EQ(doubled, 0) << strip["name"] << ": road triangles over ground";
  }
  EXPECT_GT(strips, 0);
  EXPECT_GT(roads, 0);
}

TEST_P(LevelGround, TheTerrainLeavesOutOnlyGroundTheStripsHideAndHasNoCracks) {
  const json scene = LoadScene(GetParam());
  const json *course = nullptr, *terrain = nullptr;
  for (const json& e : scene.at("entities")) {
    if (e.value("name", "") == "Course") course = &e;
    if (e.value("name", "") == "Terrain") terrain = &e;
  }
  ASSERT_TRUE(course && terrain);
  ASSERT_FALSE(terrain->contains("transform")) << "the terrain's vertices are in world space";
  const json& tf = Fields(*terrain);
  const double terrainY = tf.at("vertices").at(0).at(1), skirt = 1.2;
  Surface land;
  land.Add(tf, false);
  // Ground that hides what is under it: a strip top (or its road and kerbs) whose skirt
  // reaches below the terrain.
  Surface ground;
  for (const json& strip : course->at("children")) {
    ground.Add(Fields(*Child(strip, "Ground")), true);
    for (const char* top : {"Road", "KerbL", "KerbR"})
      if (const json* piece = Child(strip, top)) ground.Add(Fields(*piece), false);
  }
  auto hides = [&](double x, double z) {
    std::optional<double> top = ground.HeightAt(x, z);
    return top && *top - skirt <= terrainY + 1e-6;
  };
  // Every triangle faces up, at the terrain's height.
  double x0 = 1e30, x1 = -1e30, z0 = 1e30, z1 = -1e30;
  for (const auto& t : land.Tris()) {
    for (const P3& p : {t.a, t.b, t.c}) {
      ASSERT_EQ(p.y, terrainY);
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
    }
    EXPECT_GT((t.b.z - t.a.z) * (t.c.x - t.a.x) - (t.b.x - t.a.x) * (t.c.z - t.a.z), 0) << "faces down";
  }
  EXPECT_GE(x1 - x0, 3000) << "the terrain reaches the horizon";
  EXPECT_GE(z1 - z0, 3000);
  // Over the course and round it, a metre apart: a point without terrain lies on hiding
  // ground, and so do the points 0.3 m round it (the hole stays inside the strips' edges).
  double cx0 = 1e30, cx1 = -1e30, cz0 = 1e30, cz1 = -1e30;
  for (const json& p : course->at("components").at(0).at("fields").at("points")) {
    cx0 = std::min(cx0, double(p[0])), cx1 = std::max(cx1, double(p[0]));
    cz0 = std::min(cz0, double(p[2])), cz1 = std::max(cz1, double(p[2]));
  }
  int open = 0, hiddenGround = 0, hiddenLeftOut = 0;
  for (double x = cx0 - 40; x <= cx1 + 40; x += 1.0)
    for (double z = cz0 - 40; z <= cz1 + 40; z += 1.0) {
      const bool hidden = hides(x, z);
      const bool terrainHere = land.HeightAt(x, z).has_value();
      if (hidden) ++hiddenGround, hiddenLeftOut += terrainHere ? 0 : 1;
      if (terrainHere) continue;
      const bool inside = hidden && hides(x - 0.3, z) && hides(x + 0.3, z) && hides(x, z - 0.3) &&
                          hides(x, z + 0.3);
      if (!inside && ++open <= 3) ADD_FAILURE() << "no terrain and no hiding ground at " << x << ", " << z;
    }
  EXPECT_EQ(open, 0);
  // Most of the hidden ground has no terrain under it any more.
  ASSERT_GT(hiddenGround, 0);
  EXPECT_GT(double(hiddenLeftOut) / hiddenGround, 0.4) << hiddenLeftOut << " of " << hiddenGround;
  // No cracks: an edge of only one triangle lies on the square's rim or beside the hole,
  // never inside the terrain (where cells of different sizes meet, each takes the other's
  // corners).
  std::map<std::pair<int, int>, int> uses;
  const json& idx = tf.at("indices");
  for (size_t t = 0; t + 2 < idx.size(); t += 3)
    for (int e = 0; e < 3; ++e) {
      int a = idx[t + e], b = idx[t + (e + 1) % 3];
      ++uses[{std::min(a, b), std::max(a, b)}];
    }
  const json& v = tf.at("vertices");
  int cracks = 0;
  for (const auto& [edge, n] : uses) {
    if (n != 1) continue;
    const double mx = (double(v[edge.first][0]) + double(v[edge.second][0])) / 2,
                 mz = (double(v[edge.first][2]) + double(v[edge.second][2])) / 2;
    const bool rim = std::abs(mx - x0) < 1e-3 || std::abs(mx - x1) < 1e-3 || std::abs(mz - z0) < 1e-3 ||
                     std::abs(mz - z1) < 1e-3;
    if (!rim && !hides(mx, mz) && ++cracks <= 3) ADD_FAILURE() << "an open edge at " << mx << ", " << mz;
  }
  EXPECT_EQ(cracks, 0);
}

INSTANTIATE_TEST_SUITE_P(Scenes, LevelGround,
                         ::testing::Values("Level1", "Level2", "Level3", "Level4", "Level5", "Level6",
                                           "Level7", "Level8", "Level9", "Level10", "GameScene"));

}  // namespace
}  // namespace km::game::testing
