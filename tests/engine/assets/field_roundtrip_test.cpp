// Every field kind through the whole path: file text -> Load -> Instantiate -> Write ->
// Instantiate again, and the other spellings the reader accepts.
#include <gtest/gtest.h>

#include <array>

#include "engine/assets/entity_asset.h"
#include "engine/assets/field_io.h"
#include "tests/engine/assets/asset_fixture.h"
#include "tests/engine/assets/test_components.h"

namespace km::test {
namespace {


// Two entities carry AssetTestKinds; the second of "Board/Spare" is named with "#1".
const char* kEveryKind = R"({
  "name": "Board",
  "components": [{"type": "AssetTestKinds", "fields": {
    "flag": true, "count": -42, "ratio": 0.3, "precise": 0.1234567890123,
    "text": "骑手 \"quoted\"", "size": [320, 48.5], "offset": [1, -2, 3.25],
    "turn": [10, 20, 30], "tint": "#ff800040",
    "curve": [[0, 0, 0, 2], {"time": 1, "value": 2, "inTangent": 2, "outTangent": 0}],
    "sound": "Sounds/Button", "target": "Board/Spare",
    "flags": [true, false, true], "ids": [3, 1, 2], "weights": [0.5, -1.25],
    "names": ["a", "", "c"], "points": [[0, 1, 2], [3, 4, 5]],
    "palette": ["#000000ff", [0.1, 0.2, 0.3, 0.4]], "clips": ["Sounds/A", "Sounds/B"],
    "targets": ["Board", null, "Board/Spare/Deep"],
    "other": "Board/Spare:AssetTestKinds#1",
    "others": ["Board/Spare", null, "Board:AssetTestKinds"],
    "slots": [7, 8, 9], "mode": 2}}],
  "children": [{
    "name": "Spare",
    "components": [{"type": "AssetTestKinds"}, {"type": "AssetTestKinds", "fields": {"count": 2}}],
    "children": [{"name": "Deep"}]
  }]})";

// Lets each axis differ by up to 0.0001, because poses are compared after a trip through decimal
// text. The label is printed on failure to tell which of the compared vectors was off.
void ExpectNear(Vec3 a, Vec3 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// Checks the values of kEveryKind on the tree `board` (references into that same tree).
void ExpectEveryKind(Entity* board) {
  // A failed ASSERT returns from this function only, not from the test that called it. Callers
  // must look at HasFatalFailure before they use the tree.
  ASSERT_NE(board, nullptr);
  Entity* spare = board->Find("Spare");
  ASSERT_NE(spare, nullptr);
  auto* k = board->GetComponent<AssetTestKinds>();
  ASSERT_NE(k, nullptr);
  // Both components of "Spare" are fetched in order, so index 0 is the one without fields in the
  // file and index 1 the one with count 2. The reference checks below rely on that order.
  auto spareKinds = spare->GetComponents<AssetTestKinds>();
  ASSERT_EQ(spareKinds.size(), 2u);

  EXPECT_TRUE(k->flag);
  EXPECT_EQ(k->count, -42);
  EXPECT_EQ(k->ratio, 0.3f);
  // Compared exactly, and with more digits than a float can hold, so a detour through float while
  // reading or writing would fail here.
  EXPECT_EQ(k->precise, 0.1234567890123);
  EXPECT_EQ(k->text, "骑手 \"quoted\"");
  EXPECT_EQ(k->size, Vec2(320, 48.5f));
  EXPECT_EQ(k->offset, Vec3(1, -2, 3.25f));
  // Rotations are stored as quaternions but written as Euler angles, and that conversion rounds.
  // The check therefore measures the angle between the two rotations instead of comparing
  // components.
  EXPECT_LT(Angle(k->turn, Quat::Euler(10, 20, 30)), 1e-2f);
  // The pairs of "#ff800040" are red, green, blue and alpha: ff is 255/255, 80 is 128/255, 00 is 0
  // and 40 is 64/255.
  EXPECT_EQ(k->tint, Color(1, 128 / 255.0f, 0, 64 / 255.0f));
  ASSERT_EQ(k->curve.Keys().size(), 2u);
  // The first key is the list [0, 0, 0, 2], in the order time, value, in tangent, out tangent. The
  // second key is an object with named entries, so one curve mixes both spellings.
  EXPECT_EQ(k->curve.Keys()[0].outTangent, 2);
  EXPECT_EQ(k->curve.Keys()[1].value, 2);
  EXPECT_EQ(k->curve.Keys()[1].inTangent, 2);
  EXPECT_EQ(k->sound.path, "Sounds/Button");
  EXPECT_EQ(k->target.Get(), spare);
  EXPECT_EQ(k->flags, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(k->ids, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(k->weights, (std::vector<float>{0.5f, -1.25f}));
  EXPECT_EQ(k->names, (std::vector<std::string>{"a", "", "c"}));
  EXPECT_EQ(k->points, (std::vector<Vec3>{{0, 1, 2}, {3, 4, 5}}));
  ASSERT_EQ(k->palette.size(), 2u);
  EXPECT_EQ(k->palette[0], Color::Black());
  EXPECT_EQ(k->palette[1], Color(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(k->clips, (std::vector<AssetPath>{{"Sounds/A"}, {"Sounds/B"}}));
  ASSERT_EQ(k->targets.size(), 3u);
  EXPECT_EQ(k->targets[0].Get(), board);
  // A null in a list of references keeps its slot as an empty reference, so the entries after it
  // do not move up.
  EXPECT_FALSE(k->targets[1]);
  EXPECT_EQ(k->targets[2].Get(), spare->Find("Deep"));
  // The number after "#" counts from zero, so "#1" is the second AssetTestKinds on "Spare".
  EXPECT_EQ(k->other.Get(), spareKinds[1]);
  ASSERT_EQ(k->others.size(), 3u);
  EXPECT_EQ(k->others[0].Get(), spareKinds[0]) << "without a type: the first component that fits";
  EXPECT_FALSE(k->others[1]);
  EXPECT_EQ(k->others[2].Get(), k);
  EXPECT_EQ(k->slots, (std::array<int, 3>{7, 8, 9}));
  EXPECT_EQ(k->mode, AssetTestMode::Fly);
  EXPECT_EQ(spareKinds[1]->count, 2);
  // The first component on "Spare" has no fields in the file, so it keeps the text it was
  // constructed with. On the second pass this also shows that a written default reads back as the
  // same default.
  EXPECT_EQ(spareKinds[0]->text, "default");
}

TEST_F(AssetTest, EveryFieldKindSurvivesLoadInstantiateAndWrite) {
  WriteAsset("Templates/Board", kEveryKind);
  Entity* first = Resources::Instantiate("Templates/Board");
  ExpectEveryKind(first);
  // Stops here if an ASSERT inside the helper failed, because that only left the helper and the
  // next lines would dereference a tree that may be null.
  if (HasFatalFailure()) return;

  std::string written = Resources::Write(*first);
  // Parses the text directly, so neither the file nor the cached asset of the first load can stand
  // in for what was written.
  auto again = Resources::Parse(written, "written Board");
  ASSERT_NE(again, nullptr) << written;
  // The first tree is still in the scene under the same names. A reader that looked up
  // "Board/Spare" across the scene could find the wrong one, which the checks on the copy would
  // catch.
  Entity* second = Resources::Instantiate(*again);
  ExpectEveryKind(second);
  if (HasFatalFailure()) return;
  EXPECT_NE(second, first);
  // The references of the copy point into the copy.
  EXPECT_EQ(second->GetComponent<AssetTestKinds>()->target.Get(), second->Find("Spare"));
  // Writing is stable: the second copy writes the same text.
  EXPECT_EQ(Resources::Write(*second), written);
  EXPECT_FALSE(log.Contains(LogLevel::Error, "")) << "no errors on the way";
  EXPECT_FALSE(log.Contains(LogLevel::Warning, ""));
}

// Uses values that differ from the plain case, such as layer 31, the highest one allowed, and a
// scale that is not uniform. An entity's active flag and a component's enabled flag are both
// switched off so that each must be written separately.
TEST_F(AssetTest, EntityPropertiesAndPosesSurviveWrite) {
  WriteAsset("Scenes/Poses", R"({"name": "Root", "tag": "Player", "layer": 31,
    "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 0.5]},
    "children": [
      {"name": "Off", "active": false, "transform": {"position": [0, 0, 5]},
       "components": [{"type": "AssetTestKinds", "enabled": false}]},
      {"name": "Tilted", "transform": {"rotation": [30, 0, 45]}}]})");
  Entity* root = Resources::Instantiate("Scenes/Poses");
  ASSERT_NE(root, nullptr);
  auto again = Resources::Parse(Resources::Write(*root), "written Poses");
  ASSERT_NE(again, nullptr);
  Entity* copy = Resources::Instantiate(*again);
  ASSERT_NE(copy, nullptr);
  // The same checks run on both trees, so a failure on the first points to reading and a failure
  // on the copy alone points to writing.
  for (Entity* e : {root, copy}) {
    SCOPED_TRACE(e == root ? "from the file" : "from the written text");
    EXPECT_EQ(e->Tag(), "Player");
    EXPECT_EQ(e->Layer(), 31);
    ExpectNear(e->transform().LocalPosition(), {1, 2, 3}, "position");
    ExpectNear(e->transform().LocalScale(), {2, 2, 0.5f}, "scale");
    EXPECT_LT(Angle(e->transform().LocalRotation(), Quat::Euler(0, 90, 0)), 1e-2f);
    Entity* off = e->Find("Off");
    ASSERT_NE(off, nullptr);
    EXPECT_FALSE(off->ActiveSelf());
    ExpectNear(off->transform().LocalPosition(), {0, 0, 5}, "child position");
    ASSERT_NE(off->GetComponent<AssetTestKinds>(), nullptr);
    EXPECT_FALSE(off->GetComponent<AssetTestKinds>()->Enabled());
    // Turns about two axes at once. One rotation can have several sets of Euler angles, so the
    // rotations are compared and not the numbers that were written.
    EXPECT_LT(Angle(e->Find("Tilted")->transform().LocalRotation(), Quat::Euler(30, 0, 45)), 1e-2f);
  }
}

TEST_F(AssetTest, WritingAReferenceOutsideTheTreeGivesNullAndAWarning) {
  Entity* outside = engine.CreateEntity("Outside");
  Entity* root = engine.CreateEntity("Root");
  auto* k = root->AddComponent<AssetTestKinds>();
  // "Outside" is a root of its own, not a child of "Root". References are written as paths that
  // start at the written root, so there is no path that could name it.
  k->target = Ref<Entity>(outside);
  std::string text = Resources::Write(*root);
  EXPECT_NE(text.find("\"target\": null"), std::string::npos) << text;
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Outside' is outside the written entities"));
}

TEST_F(AssetTest, ColoursCurvesAndRotationsHaveEveryDocumentedSpelling) {
  // Each case pairs the inside of a "fields" object with its own check. std::function lets lambdas
  // of different types sit in one table.
  struct Case {
    const char* fields;
    std::function<void(const AssetTestKinds&)> check;
  };
  // In the six-digit colour 33, 66 and 99 are 51, 102 and 153 of 255, which gives 0.2, 0.4 and
  // 0.6, and the absent alpha becomes 1. With CC appended alpha is 204/255, or 0.8. Curve keys of
  // two entries get tangents of 0, and keys listed out of order are sorted, so the key at time 0
  // with value 4 comes first.
  const Case cases[] = {
      {R"("tint": "#336699")", [](auto& k) { EXPECT_EQ(k.tint, Color(0.2f, 0.4f, 0.6f, 1)); }},
      {R"("tint": "#336699CC")", [](auto& k) { EXPECT_EQ(k.tint, Color(0.2f, 0.4f, 0.6f, 0.8f)); }},
      {R"("tint": [0.25, 0.5, 1])", [](auto& k) { EXPECT_EQ(k.tint, Color(0.25f, 0.5f, 1, 1)); }},
      {R"("curve": [[0, 1], [2, 3]])",
       [](auto& k) {
         ASSERT_EQ(k.curve.Keys().size(), 2u);
         EXPECT_EQ(k.curve.Keys()[1].time, 2);
         EXPECT_EQ(k.curve.Keys()[1].inTangent, 0);
       }},
      {R"("curve": [[1, 5, 0, 0], [0, 4, 0, 0]])",
       [](auto& k) { EXPECT_EQ(k.curve.Keys().front().value, 4) << "keys are sorted by time"; }},
      {R"("curve": [])", [](auto& k) { EXPECT_TRUE(k.curve.Empty()); }},
      {R"("turn": [0, 0, 0])", [](auto& k) { EXPECT_EQ(k.turn, Quat::Identity()); }},
      {R"("ratio": 3)", [](auto& k) { EXPECT_EQ(k.ratio, 3.0f) << "an integer is a number"; }},
      {R"("target": null, "other": null)",
       [](auto& k) {
         EXPECT_FALSE(k.target);
         EXPECT_FALSE(k.other);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    // The spelling is pasted into a one-entity file and parsed from memory, so no asset is written
    // and the cache plays no part.
    auto asset = Resources::Parse(
        std::string(R"({"name": "E", "components": [{"type": "AssetTestKinds", "fields": {)") +
            c.fields + "}}]}",
        "spelling");
    ASSERT_NE(asset, nullptr);
    Entity* e = Resources::Instantiate(*asset);
    ASSERT_NE(e, nullptr);
    c.check(*e->GetComponent<AssetTestKinds>());
  }
}

}  // namespace
}  // namespace km::test

namespace km::test {
namespace {

// Whatever the modules register: the values a component starts with are written in a form
// the reader takes back unchanged.
TEST(AssetRegistry, EveryRegisteredComponentReadsBackWhatItWrites) {
  // The writer asks this function for the path of a referenced entity. The components here are
  // made on their own, outside any entity tree, so there is no path to give.
  auto noPath = [](const Entity*) { return std::string(); };
  for (const auto& [name, type] : ComponentRegistry::All()) {
    SCOPED_TRACE(name);
    std::shared_ptr<Component> original = type.make();
    FieldWriter first(noPath, name);
    // VisitFields serves both directions: the visitor passed in decides whether the fields are
    // written out or filled in. A component thus lists its fields once for reading and writing.
    original->VisitFields(first);

    // Reads into a separate new instance, so the original stays as it was when the first text was
    // taken from it.
    std::shared_ptr<Component> copy = type.make();
    ReadContext ctx;
    ctx.asset = "registry check";
    const std::string path = "E";
    FieldReader reader(first.Result(), path, name, ctx);
    copy->VisitFields(reader);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(ctx.errors.empty()) << ctx.errors.front();
    FieldWriter second(noPath, name);
    copy->VisitFields(second);
    // Comparing the two written texts works for any component type, without needing an equality
    // operator or knowledge of its fields.
    EXPECT_EQ(second.Result().dump(), first.Result().dump());
  }
}

}  // namespace
}  // namespace km::test
