// Scenes from files through the build list, the debug dump and the asset commands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/assets/entity_writer.h"
#include "engine/assets/scenes.h"
#include "engine/core/scenario.h"
#include "tests/engine/assets/asset_fixture.h"
#include "tests/engine/assets/test_components.h"

namespace km::test {
namespace {

// The order must survive loading because a scene's position in the list identifies it, with
// position 0 being the scene the program starts in.
TEST_F(AssetTest, TheBuildListGivesTheScenesInOrder) {
  WriteAsset("Scenes/build", R"(["Consent", "Start", "Menu"])");
  EXPECT_EQ(LoadBuildList(), (std::vector<std::string>{"Consent", "Start", "Menu"}));
}

// One bad entry costs the whole list. `["Menu", 3, "Game"]` has two good names, yet the result
// must be empty and the logged error must point at position 1, counting from zero.
TEST_F(AssetTest, ABrokenBuildListIsRefusedWhole) {
  struct Case {
    const char* text;  // nullptr: no file
    const char* message;
  };
  const Case cases[] = {
      {nullptr, "build list 'Scenes/build' not found"},
      {"[\"Menu\", ", "not valid JSON"},
      {R"({"scenes": ["Menu"]})", "expected a list of scene names"},
      {R"(["Menu", 3, "Game"])", "position 1 is not a scene name"},
      {R"(["Menu", ""])", "position 1 is not a scene name"},
      {R"(["Menu", "../Menu"])", "position 1: '../Menu' is not a plain scene name"},
      {R"(["Menu", "Game", "Menu"])", "position 2: 'Menu' is listed twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Two rows expect the same "position 1 is not a scene name" text, so without clearing, the
    // first row's error would satisfy the second.
    log.Clear();
    // Takes away the previous row's file, so the nullptr row finds no file wherever it stands in
    // the table. Removing a file that does not exist is not an error.
    std::filesystem::remove(dir_ / "Scenes/build.json");
    if (c.text) WriteAsset("Scenes/build", c.text);
    EXPECT_TRUE(LoadBuildList().empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.message));
  }
}

TEST_F(AssetTest, TheShippedBuildListNamesTheScenesTheGameLoads) {
  // Makes the real asset folder the only root, so the list read here is the shipped one and not
  // one written by a test.
  Resources::SetRoots({KM_ASSET_DIR});
  std::vector<std::string> names = LoadBuildList();
  ASSERT_GE(names.size(), 2u) << "the consent scene first, the start scene at position 1";
  std::vector<std::string> loadedByName = {"MenuScene", "LoadScene", "LoadHomeScene", "GameScene",
                                           "NexaPrivacyPolicy"};
  // Adds Level1 to Level10 without zero padding, which with the five names above makes 15 lookups.
  for (int level = 1; level <= 10; ++level) loadedByName.push_back("Level" + std::to_string(level));
  // Only presence is checked: the list may hold further names, and their order is left open.
  for (const std::string& name : loadedByName)
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

// Gives the engine three scene names and a builder that reads scene files, while each test writes
// just the files it needs. A name in the build list therefore need not have a file behind it.
// Probes built from the files report their hooks into `hooks`.
class AssetScenes : public AssetTest {
 protected:
  void SetUp() override {
    AssetTest::SetUp();
    // Must be set before a scene loads, since probes drop their records while the pointer is null.
    gAssetHooks = &hooks;
    engine.SetBuildList({"Alpha", "Beta", "Broken"});
    InstallSceneBuilder(engine);
  }
  void TearDown() override {
    // `hooks` belongs to this derived fixture and dies before the base fixture's members. With the
    // pointer null, a probe destroyed after that records nothing instead of writing into a dead
    // vector.
    gAssetHooks = nullptr;
    AssetTest::TearDown();
  }
  // LoadScene only asks for the change, and applying it by hand builds the scene without running a
  // frame, so no Start or Update hooks mix into the records. A failed ASSERT here leaves this
  // helper but not the test that called it.
  void Load(const char* name) {
    ASSERT_TRUE(engine.LoadScene(name));
    engine.ApplyPendingSceneLoad();
  }
  std::vector<std::string> hooks;
};

TEST_F(AssetScenes, ASceneIsBuiltFromItsFileWithEveryRoot) {
  // Sun refers to Ground, which comes later in the file, so the reference can only be resolved
  // once both roots exist.
  WriteAsset("Scenes/Alpha", R"({"entities": [
    {"name": "Sun", "components": [{"type": "AssetTestProbe", "fields": {"label": "sun", "target": "Ground"}}]},
    {"name": "Ground"}]})");
  Load("Alpha");
  EXPECT_EQ(engine.ActiveScene().Name(), "Alpha");
  ASSERT_EQ(engine.ActiveScene().Roots().size(), 2u);
  auto* sun = engine.Find("Sun")->GetComponent<AssetTestProbe>();
  // The probe stores its label, a bar and its target's name inside OnCreate. A reference filled in
  // too late would give "sun|-" here.
  EXPECT_EQ(sun->seenAtCreate, "sun|Ground") << "references across roots of a scene";
  EXPECT_EQ(hooks, (std::vector<std::string>{"Create sun", "Enable sun"}));
}

TEST_F(AssetScenes, AMissingOrBrokenSceneFileLeavesAnEmptySceneAndALoggedError) {
  WriteAsset("Scenes/Alpha", R"({"name": "Sun", "components": [{"type": "AssetTestProbe", "fields": {"label": "sun"}}]})");
  // `count` is an int field, so the string "x" makes the file fail while its fields are read.
  WriteAsset("Scenes/Broken", R"({"name": "Sun", "components": [{"type": "AssetTestProbe", "fields": {"count": "x"}}]})");
  Load("Alpha");
  // Beta is in the build list but has no file, so the request is accepted and the failure shows up
  // only when the scene is built.
  Load("Beta");
  EXPECT_EQ(engine.ActiveScene().Name(), "Beta");
  EXPECT_TRUE(engine.ActiveScene().Roots().empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "asset 'Scenes/Beta' not found"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "scene 'Beta' could not be built; it stays empty"));
  EXPECT_NE(std::find(hooks.begin(), hooks.end(), "Destroy sun"), hooks.end())
      << "the previous scene is gone";
  Load("Broken");
  // Sun's entity must not be left behind half built when one of its fields is refused.
  EXPECT_TRUE(engine.ActiveScene().Roots().empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Scenes/Broken.json): entity 'Sun', component "
                                            "AssetTestProbe, field 'count'"));
  engine.Frame(1.0 / 60);  // the engine runs on in the empty scene
}

TEST_F(AssetTest, TheDumpShowsTheTreeWithFieldValues) {
  WriteAsset("UI/Dumped", R"({"name": "Panel", "layer": 5, "children": [
    {"name": "Ok", "active": false, "transform": {"position": [1, 2, 3]},
     "components": [{"type": "AssetTestProbe", "enabled": false,
                     "fields": {"label": "ok", "count": 12, "target": "Panel"}}]}]})");
  Entity* panel = Resources::Instantiate("UI/Dumped");
  ASSERT_NE(panel, nullptr);
  std::string dump = DumpEntity(*panel);
  // Each part carries its exact indentation and line end, so nesting is checked along with the
  // values. `peer` is not in the file and must still appear, as null. The parts are searched for
  // separately, so their order is not checked.
  for (const char* part : {"Panel  tag=Untagged layer=5 active\n",
                           "  Ok  tag=Untagged layer=0 inactive\n",
                           "    position=[1.0,2.0,3.0] rotation=[0.0,0.0,0.0] scale=[1.0,1.0,1.0]\n",
                           "    + AssetTestProbe (disabled)\n", "        label = \"ok\"\n",
                           "        count = 12\n", "        target = \"Panel\"\n",
                           "        peer = null\n"})
    EXPECT_NE(dump.find(part), std::string::npos) << part << "\nin:\n" << dump;
}

TEST_F(AssetTest, DumpEntityAndInstantiateCommandsInAScenario) {
  WriteAsset("UI/Dumped", R"({"name": "Panel", "children": [{"name": "Ok",
     "components": [{"type": "AssetTestProbe", "fields": {"label": "scripted"}}]}]})");
  auto frame = [&] { engine.Frame(1.0 / 60); };
  // Both commands act on the same engine, so the second can find by path what the first has just
  // instantiated.
  ScenarioResult ok = RunScenario("instantiate UI/Dumped\ndump-entity Panel/Ok\n", "dump.km",
                                  engine, frame);
  EXPECT_TRUE(ok.ok) << ok.message;
  EXPECT_TRUE(log.Contains(LogLevel::Info, "entity 'Panel/Ok':\nOk  tag=Untagged"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "label = \"scripted\""));

  ScenarioResult missing = RunScenario("dump-entity Panel/Nope\n", "dump.km", engine, frame);
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.message.find("dump-entity: no entity 'Panel/Nope'"), std::string::npos)
      << missing.message;
  ScenarioResult broken = RunScenario("instantiate UI/NotThere Panel\n", "dump.km", engine, frame);
  EXPECT_FALSE(broken.ok);
  EXPECT_NE(broken.message.find("'UI/NotThere' could not be instantiated"), std::string::npos)
      << broken.message;
}

// The program's own start-up: the build list is read and build position 0, the consent
// scene, is built from its file.
TEST(AssetBoot, TheProgramStartsInTheFirstSceneOfTheBuildList) {
  // The process id keeps the script, log and data folder of parallel test runs apart.
  std::string script = (std::filesystem::temp_directory_path() /
                        ("km-assets-boot-" + std::to_string(::getpid()) + ".km"))
                           .string();
  // The unnamed stream is closed at the end of this statement, so the script is fully written
  // before the program reads it.
  std::ofstream(script) << "expect-scene ConsentScene\nload-scene MenuScene\nexpect-scene MenuScene\n";
  std::string logFile = script + ".log";
  std::string dataDir = script + ".data";
  std::string command = std::string(KM_PROGRAM) + " --headless --data-dir " + dataDir +
                        " --script " + script + " > " + logFile + " 2>&1";
  int status = std::system(command.c_str());
  std::ifstream in(logFile);
  std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The output is already in memory, so the files can go before the checks and are removed even
  // when those fail.
  std::filesystem::remove(script);
  std::filesystem::remove(logFile);
  std::filesystem::remove_all(dataDir);
  EXPECT_EQ(status, 0) << output;
  // A scene that cannot be built is logged and left empty, and the expect-scene commands look at
  // the scene's name, so the output is searched as well as the exit status.
  EXPECT_EQ(output.find("could not be built"), std::string::npos) << output;
}

}  // namespace
}  // namespace km::test
