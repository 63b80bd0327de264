// Missing and malformed entity files: a logged error naming the file and the place, a null
// result, and nothing left in the scene.
#include <gtest/gtest.h>

#include "engine/assets/entity_asset.h"
#include "tests/engine/assets/asset_fixture.h"
#include "tests/engine/assets/test_components.h"

namespace km::test {
namespace {

// Runs broken entity files through Resources and checks what comes back, what is logged and what
// the scene holds afterwards. The main test walks a table that pairs a file's text with fragments
// of the error lines it must cause. Wrap and BadField build many of those texts by setting one bad
// entity or field beside a good sibling, so the place named in the message is known beforehand.
// Log and cache are cleared before each case because the cases share one asset path. The remaining
// tests cover a failure under an existing parent, unknown names that only warn, and paths that
// lead to no asset.
struct Malformed {
  const char* what;
  std::string text;
  std::vector<const char*> messages;  // each must appear in one error line
};

// A component on a good entity before the bad one, so a failure must clean up what it built.
std::string Wrap(const std::string& badChild) {
  // The raw text ends in a comma, so badChild must be one complete JSON object. It becomes the
  // second child, which is why an entity without a name is reported as "child #1": children count
  // from zero and "Good" is #0.
  return R"({"name": "Panel", "components": [{"type": "AssetTestKinds"}],
             "children": [{"name": "Good", "components": [{"type": "AssetTestProbe"}]},)" +
         badChild + "]}";
}
// Takes the inside of a "fields" object without its braces. For example, "count": 1.5 gives an
// entity "Panel/Bad" whose AssetTestKinds has that one field. Several fields can be passed when
// separated by commas, as the case with two errors does.
std::string BadField(const std::string& fields) {
  return Wrap(R"({"name": "Bad", "components": [{"type": "AssetTestKinds", "fields": {)" + fields +
              "}}]}");
}
// Spells out the names used by Wrap and BadField, so renaming "Panel", "Bad" or the component
// there means changing it here too. The trailing comma and space let a message that begins with
// "field " be appended directly.
const std::string kBadFieldPlace = "entity 'Panel/Bad', component AssetTestKinds, ";

// The oversized numbers test two different stages. 1e39 fits a double but not a float, whose limit
// is about 3.4e38, so the JSON parses and the error can name the entity and field. 1e400 does not
// fit a double either, so parsing itself fails and the expected message names no entity. In the
// same way 3000000000 is a valid JSON integer but is above 2147483647, the largest 32-bit int.
TEST_F(AssetTest, EveryKindOfMalformedFileIsAClearErrorAndLeavesNothing) {
  const std::vector<Malformed> cases = {
      {"bad JSON", "{\n  \"name\": \"Panel\",\n  \"children\": [\n}",
       {"not valid JSON at line 4, column 1"}},
      {"top level not an object", "[1, 2]", {"top level: must be an entity"}},
      {"entity without a name", Wrap(R"({"tag": "x"})"),
       {"entity 'Panel', child #1: an entity needs its \"name\""}},
      {"children not a list", Wrap(R"({"name": "Bad", "children": {}})"),
       {"entity 'Panel/Bad': 'children' must be a list"}},
      {"bad layer", Wrap(R"({"name": "Bad", "layer": 40})"),
       {"entity 'Panel/Bad': 'layer' must be an integer from 0 to 31"}},
      {"bad transform", Wrap(R"({"name": "Bad", "transform": {"position": [1, 2]}})"),
       {"entity 'Panel/Bad': transform 'position' must be a list of three finite numbers"}},
      {"transform too large for a float", Wrap(R"({"name": "Bad", "transform": {"rotation": [1e39, 0, 0]}})"),
       {"entity 'Panel/Bad': transform 'rotation' must be a list of three finite numbers"}},
      {"number too large for a double", BadField(R"("ratio": 1e400)"),
       {"a number too large for the program: number overflow parsing '1e400'"}},
      {"number too large for a double in a template's scale",
       R"({"name": "Dust", "transform": {"scale": [1e400, 1, 1]}})",
       {"a number too large for the program"}},
      {"unknown component type", Wrap(R"({"name": "Bad", "components": [{"type": "NoSuchThing"}]})"),
       {"entity 'Panel/Bad', component NoSuchThing: unknown component type 'NoSuchThing'"}},
      {"component without a type", Wrap(R"({"name": "Bad", "components": [{"fields": {}}]})"),
       {"component #0: a component needs its \"type\""}},
      {"text for an integer", BadField(R"("count": "seven")"),
       {"field 'count': expected an integer, found a text"}},
      {"fraction for an integer", BadField(R"("count": 1.5)"),
       {"field 'count': expected an integer, found a number"}},
      {"integer out of range", BadField(R"("count": 3000000000)"),
       {"field 'count': the integer is out of range"}},
      {"float out of range", BadField(R"("ratio": 1e300)"),
       {"field 'ratio': the number is out of range"}},
      {"number for a boolean", BadField(R"("flag": 1)"),
       {"field 'flag': expected true or false"}},
      {"short vector", BadField(R"("offset": [1, 2])"),
       {"field 'offset': expected a list of three finite numbers, found a list"}},
      {"vector too large for a float", BadField(R"("offset": [1e39, 0, 0])"),
       {"field 'offset': expected a list of three finite numbers"}},
      {"rotation too large for a float", BadField(R"("turn": [0, -1e39, 0])"),
       {"field 'turn': expected Euler angles in degrees, a list of three finite numbers"}},
      {"colour too large for a float", BadField(R"("tint": [1, 1e39, 1, 1])"),
       {"field 'tint': expected a colour"}},
      {"curve key too large for a float", BadField(R"("curve": [[0, 1], [1e39, 2]])"),
       {"field 'curve': key 1"}},
      {"curve key entry too large for a float",
       BadField(R"("curve": [{"time": 0, "value": 1e39}])"),
       {"field 'curve': key 0: 'value' expected a finite number"}},
      {"list item too large for a float", BadField(R"("points": [[0, 0, 0], [0, 0, 1e39]])"),
       {"field 'points': item 1: expected a list of three finite numbers"}},
      {"bad colour text", BadField(R"("tint": "#12345")"),
       {"field 'tint': the colour '#12345' is not"}},
      {"bad curve key", BadField(R"("curve": [[0, 1], [2]])"), {"field 'curve': key 1"}},
      {"bad list item", BadField(R"("ids": [1, "two", 3])"),
       {"field 'ids': item 1: expected an integer, found a text"}},
      {"fixed array of the wrong length", BadField(R"("slots": [1, 2])"),
       {"field 'slots': expected a list of exactly 3 items, found 2"}},
      {"dangling entity reference", BadField(R"("target": "Panel/Missing")"),
       {"field 'target': no entity 'Panel/Missing' in this file"}},
      {"reference to a root not in the file", BadField(R"("targets": ["Canvas/Panel"])"),
       {"field 'targets', item 0: no entity 'Canvas/Panel' in this file"}},
      {"component path in an entity field", BadField(R"("target": "Panel:AssetTestKinds")"),
       {"'Panel:AssetTestKinds' names a component; this field holds an entity"}},
      {"component reference to an entity without one", BadField(R"("other": "Panel/Good")"),
       {"field 'other': entity 'Panel/Good' has no component of type AssetTestKinds"}},
      {"component reference of the wrong type",
       BadField(R"("other": "Panel/Good:AssetTestProbe")"),
       {"field 'other': component AssetTestProbe of 'Panel/Good' is not a AssetTestKinds"}},
      {"component index past the last", BadField(R"("others": ["Panel:AssetTestKinds#1"])"),
       {"field 'others', item 0: entity 'Panel' has no component AssetTestKinds #1"}},
      {"unreadable reference", BadField(R"("other": "Panel:")"),
       {"field 'other': 'Panel:' is not a reference"}},
      {"nesting without end", std::string(5000, '[') + std::string(5000, ']'),
       {"nested deeper than 200 levels"}},
      {"two errors at once", BadField(R"("count": true, "text": 5)"),
       {"field 'count': expected an integer", "field 'text': expected a text"}},
  };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, an error line left by an earlier case could satisfy the search for this one.
    log.Clear();
    // Each case rewrites the same asset path, and a parsed asset stays cached until it is cleared.
    // A case whose text parses and fails later could otherwise be served again in place of the
    // next text.
    Resources::ClearCache();
    WriteAsset("UI/Broken", c.text);
    Entity* result = Resources::Instantiate("UI/Broken");
    EXPECT_EQ(result, nullptr);
    // Each fragment needs an error line of its own or a shared one, so a file with two bad fields
    // must report both instead of stopping at the first.
    for (const char* message : c.messages) {
      bool found = false;
      for (const LogLine& line : log.Lines())
        if (line.level == LogLevel::Error && line.text.find(message) != std::string::npos) {
          // The search goes on after a match, so every error line that holds the fragment is also
          // checked for the file name.
          found = true;
          EXPECT_NE(line.text.find("UI/Broken.json"), std::string::npos)
              << "the error names the file: " << line.text;
        }
      EXPECT_TRUE(found) << "no error line with: " << message;
    }
    // Searching backwards from position 0 can match only at the start, which makes this a "starts
    // with" test. Messages that begin with "entity" already carry their place, and those that
    // begin otherwise are left to the fragment search above.
    std::string placePrefix = std::string(c.messages.front()).rfind("field ", 0) == 0
                                  ? kBadFieldPlace
                                  : std::string();
    if (!placePrefix.empty()) {
      // Joins place and message into one text, such as "entity 'Panel/Bad', component
      // AssetTestKinds, field 'count': expected an integer, found a text". Both parts must
      // therefore stand next to each other in the same error line.
      EXPECT_TRUE(log.Contains(LogLevel::Error, placePrefix + c.messages.front()))
          << "the error names the entity and the component";
    }
    EXPECT_EQ(RootCount(), 0u) << "nothing half-built stays in the scene";
    // Asks the engine for components as well, because a component that is still registered would
    // not show in the count of root entities.
    EXPECT_TRUE(engine.FindObjectsOfType<Component>(true).empty());
  }
}

// With a parent given, a half-built tree would hang below "Canvas" and the number of roots would
// not change. The child count and the component count are what reveal leftovers here.
TEST_F(AssetTest, AFailureUnderAParentLeavesTheParentAsItWas) {
  WriteAsset("UI/Broken", BadField(R"("target": "Panel/Missing")"));
  Entity* parent = engine.CreateEntity("Canvas");
  parent->AddComponent<AssetTestProbe>();
  EXPECT_EQ(Resources::Instantiate("UI/Broken", parent), nullptr);
  EXPECT_EQ(parent->ChildCount(), 0u);
  // The one component left is the AssetTestProbe added to "Canvas" above, so none of the failed
  // file's components remain.
  EXPECT_EQ(engine.FindObjectsOfType<Component>(true).size(), 1u);
  // Running a frame after the failure shows that the engine can still update the scene, and the
  // root count is taken again afterwards.
  engine.Frame(1.0 / 60);
  EXPECT_EQ(RootCount(), 1u);
}

// Puts one unknown name at each of four levels: entity, transform, component and field. Each must
// give its own warning with the place, while the known names around it are still applied.
TEST_F(AssetTest, UnknownNamesAreWarningsAndTheRestLoads) {
  WriteAsset("UI/Extra", R"({"name": "Panel", "colour": "red",
    "transform": {"skew": [1, 2, 3]},
    "components": [{"type": "AssetTestKinds", "size": 3,
                    "fields": {"count": 4, "cuont": 5}}]})");
  Entity* panel = Resources::Instantiate("UI/Extra");
  ASSERT_NE(panel, nullptr);
  // The correct "count" keeps its 4, so the misspelled "cuont" with 5 beside it is dropped and not
  // matched to the nearest name.
  EXPECT_EQ(panel->GetComponent<AssetTestKinds>()->count, 4);
  for (const char* warning :
       {"entity 'Panel': unknown entity entry 'colour' is ignored",
        "entity 'Panel': unknown transform entry 'skew' is ignored",
        "entity 'Panel', component AssetTestKinds: unknown component entry 'size' is ignored",
        "entity 'Panel', component AssetTestKinds: unknown field 'cuont' is ignored"})
    EXPECT_TRUE(log.Contains(LogLevel::Warning, warning)) << warning;
  EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
}

// A path inside the asset folders with no file behind it is told apart from one that would leave
// them, either by climbing with ".." or by being absolute. The second kind has its own message, so
// the log shows that the path was refused and not merely absent.
TEST_F(AssetTest, AMissingAssetIsALoggedErrorAndAnEmptyResult) {
  struct Case {
    const char* path;
    const char* message;
  };
  const Case cases[] = {
      {"UI/NoSuchPanel", "asset 'UI/NoSuchPanel' not found"},
      {"../outside/Secret", "leaves the asset folders"},
      {"/etc/passwd", "leaves the asset folders"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The last two cases expect the same message, so the third could pass on the second's line if
    // the log were not emptied.
    log.Clear();
    EXPECT_EQ(Resources::Load(c.path), nullptr);
    EXPECT_EQ(Resources::Instantiate(c.path), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.message));
  }
  EXPECT_EQ(RootCount(), 0u);
}

}  // namespace
}  // namespace km::test
