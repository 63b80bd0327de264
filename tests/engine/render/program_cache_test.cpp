// Linked programs kept on disk between runs (gl_program_cache.h): a later backend loads them
// and draws the very same picture, and a kept file that is damaged, cut short or another
// program's is refused, compiled again, written anew, and the picture is still the same.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/gl_program_cache.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "tests/engine/render/offscreen_gl.h"

namespace km {
namespace {

namespace fs = std::filesystem;
constexpr int kW = 160, kH = 120;

class ProgramCache : public test::OffscreenGlTest<kW, kH> {
 protected:
  void SetUp() override {
    folder_ = (fs::temp_directory_path() / ("km-programs-" + std::to_string(getpid()))).string();
    fs::remove_all(folder_);
    gl::UseProgramCache(folder_);
    OffscreenGlTest::SetUp();
    if (HasFatalFailure()) return;
    // A shadowed, lit floor and box under a slanted sun, and a text over them: the lit,
    // shadow, sky-less and canvas programs.
    engine_.CreateEntity("Settings")->AddComponent<RenderSettings>();
    Entity* camE = engine_.CreateEntity("Camera");
    camE->transform().SetPosition({0, 6, -8});
    camE->transform().SetEulerAngles({35, 0, 0});
    camE->AddComponent<Camera>()->clear = "color";
    Entity* sunE = engine_.CreateEntity("Sun");
    sunE->transform().SetEulerAngles({60, 30, 0});
    auto* sun = sunE->AddComponent<Light>();
    sun->shadows = true;
    sun->shadowStrength = 1;
    Box({0, 0, 0}, {20, 0.1f, 20}, {0.8f, 0.7f, 0.6f, 1});
    Box({0, 1.5f, 0}, {1.5f, 1.5f, 1.5f}, {0.2f, 0.4f, 0.9f, 1});
    renderer_->AddCanvasDrawer(0, [](CanvasDrawList& list) {
      list.Text({10, 10, 140, 30}, "Kestrel", 20, Color::White());
      list.Rect({10, 90, 40, 20}, Color::Red());
    });
  }
  void TearDown() override {
    OffscreenGlTest::TearDown();
    gl::UseProgramCache("");
    fs::remove_all(folder_);
  }
  void Box(Vec3 at, Vec3 size, Color c) {
    Entity* e = engine_.CreateEntity("Box");
    e->transform().SetPosition(at);
    e->transform().SetLocalScale(size);
    e->AddComponent<MeshRenderer>()->color = c;
  }
  // A new backend, as the next run would make, and its picture.
  PixelImage DrawWithNewBackend() {
    std::string error;
    auto backend = GlRenderBackend::Create(error);
    EXPECT_TRUE(backend) << error;
    if (!backend) return {};
    renderer_->Attach(engine_, std::move(backend));
    return Draw();
  }
  PixelImage Draw() { return OffscreenGlTest::Draw(2); }
  std::vector<fs::path> Files() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder_)) out.push_back(e.path());
    return out;
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void Write(const fs::path& p, const std::string& s) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << s;
  }
  std::string folder_;
};

TEST_F(ProgramCache, KeptProgramsAreLoadedByTheNextBackendAndDrawTheSame) {
  const PixelImage compiled = Draw();
  const gl::ProgramCacheCounts first = gl::ProgramCacheStats();
  EXPECT_EQ(first.loaded, 0);
  EXPECT_GE(first.kept, 5) << "the fixed programs and the lit ones drawn";
  EXPECT_EQ(int(Files().size()), first.kept);
  const PixelImage loaded = DrawWithNewBackend();
  const gl::ProgramCacheCounts second = gl::ProgramCacheStats();
  EXPECT_EQ(second.loaded, first.kept) << "every program comes from its kept file";
  EXPECT_EQ(second.kept, first.kept) << "none compiled again";
  EXPECT_EQ(second.rejected, 0);
  ASSERT_EQ(loaded.rgba.size(), compiled.rgba.size());
  EXPECT_TRUE(loaded.rgba == compiled.rgba) << "the loaded programs draw the same picture";
}

TEST_F(ProgramCache, ABadKeptFileIsCompiledAgainAndWrittenAnew) {
  const PixelImage compiled = Draw();
  const int programs = gl::ProgramCacheStats().kept;
  ASSERT_GE(programs, 2);
  struct Damage {
    const char* what;
    void (*apply)(std::vector<fs::path>&);
  };
  const Damage damages[] = {
      {"a byte of the driver's binary changed",
       [](std::vector<fs::path>& files) {
         for (const auto& f : files) {
           std::string s = Read(f);
           s[s.size() - s.size() / 3] ^= 0x5a;
           Write(f, s);
         }
       }},
      {"cut short", [](std::vector<fs::path>& files) {
         for (const auto& f : files) Write(f, Read(f).substr(0, 6));
       }},
      {"empty", [](std::vector<fs::path>& files) {
         for (const auto& f : files) Write(f, "");
       }},
      {"each file holding another program", [](std::vector<fs::path>& files) {
         const std::string firstOne = Read(files[0]);
         for (size_t i = 0; i + 1 < files.size(); ++i) Write(files[i], Read(files[i + 1]));
         Write(files.back(), firstOne);
       }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    std::vector<fs::path> files = Files();
    ASSERT_EQ(int(files.size()), programs);
    d.apply(files);
    const gl::ProgramCacheCounts before = gl::ProgramCacheStats();
    const PixelImage again = DrawWithNewBackend();
    const gl::ProgramCacheCounts after = gl::ProgramCacheStats();
    EXPECT_EQ(after.rejected - before.rejected, programs) << "every bad file is refused";
    EXPECT_EQ(after.kept - before.kept, programs) << "and written anew";
    EXPECT_TRUE(again.rgba == compiled.rgba) << "the picture is the same";
    // The files written anew load in the backend after.
    const PixelImage next = DrawWithNewBackend();
    EXPECT_EQ(gl::ProgramCacheStats().loaded - after.loaded, programs);
    EXPECT_EQ(gl::ProgramCacheStats().rejected, after.rejected);
    EXPECT_TRUE(next.rgba == compiled.rgba);
  }
}

// A folder that cannot be made (its parent is a file): the warning is logged, nothing is
// kept or loaded, and the programs are compiled and draw the same picture.
TEST_F(ProgramCache, AFolderThatCannotBeMadeKeepsNothing) {
  const PixelImage compiled = Draw();
  const std::string file = folder_ + "/a-file";
  Write(file, "x");
  gl::UseProgramCache(file + "/programs");
  const PixelImage again = DrawWithNewBackend();
  const gl::ProgramCacheCounts counts = gl::ProgramCacheStats();
  EXPECT_EQ(counts.kept, 0);
  EXPECT_EQ(counts.loaded, 0);
  EXPECT_FALSE(fs::exists(file + "/programs"));
  EXPECT_TRUE(again.rgba == compiled.rgba);
}

}  // namespace
}  // namespace km
