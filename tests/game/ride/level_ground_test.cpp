// The ground the levels draw (tools/make_levels.py writes them): wherever the bike can ride
// (each strip's collider), the drawn ground or the road lies over it at its height, so no
// hole opens in the picture; and the middle of the road is drawn once, with no ground under
// it (hidden pixels cost a software rasterizer as much as seen ones).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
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
    Surface tops, roadTop, ride;
    tops.Add(Fields(*ground), true);
    ride.Add(Fields(*collider), false);
    if (road) roadTop.Add(Fields(*road), false), ++roads;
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
          std::optional<double> drawn = roadTop.HeightAt(x, z);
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

INSTANTIATE_TEST_SUITE_P(Scenes, LevelGround,
                         ::testing::Values("Level1", "Level2", "Level3", "Level4", "Level5", "Level6",
                                           "Level7", "Level8", "Level9", "Level10", "GameScene"));

}  // namespace
}  // namespace km::game::testing
