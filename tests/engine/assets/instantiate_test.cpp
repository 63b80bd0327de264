// Building entities from files: the tree, poses, references, hooks, the cache.
#include <gtest/gtest.h>

#include "engine/assets/entity_asset.h"
#include "tests/engine/assets/asset_fixture.h"
#include "tests/engine/assets/test_components.h"

namespace km::test {
namespace {

// Writes small templates into the test's asset folder, instantiates them and checks the entities
// that result. Tests of hook order use the AssetHooks fixture, which collects hook names in a list
// that is taken and emptied between steps, so each comparison covers one stretch of the run.
// Several components call Instantiate from their own OnUpdate, to show that building, failing and
// refusing also work in the middle of a frame. The rest cover references within a copy, local and
// world poses, the cache and files with several roots.
void ExpectNearVec(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}


// Checks the order of children by index and nested ones by path. Find takes a path that starts
// below the entity it is called on, so "Buttons/Ok" leaves out "Panel", unlike references inside a
// file, which begin with the root's name.
TEST_F(AssetTest, BuildsTheTreeWithNamesTagsLayersAndActiveFlags) {
  WriteAsset("UI/Simple", R"({
    "name": "Panel", "tag": "Menu", "layer": 5,
    "components": [{"type": "AssetTestProbe", "fields": {"label": "root"}}],
    "children": [
      {"name": "Title"},
      {"name": "Buttons", "active": false, "children": [{"name": "Ok"}, {"name": "Cancel"}]}
    ]})");
  Entity* panel = Resources::Instantiate("UI/Simple");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Name(), "Panel");
  EXPECT_EQ(panel->Tag(), "Menu");
  EXPECT_EQ(panel->Layer(), 5);
  ASSERT_EQ(panel->ChildCount(), 2u);
  EXPECT_EQ(panel->Child(0)->Name(), "Title");
  Entity* ok = panel->Find("Buttons/Ok");
  ASSERT_NE(ok, nullptr);
  EXPECT_FALSE(panel->Find("Buttons")->ActiveSelf());
  // "Ok" has no active flag of its own in the file. It counts as inactive because its parent
  // "Buttons" is.
  EXPECT_FALSE(ok->ActiveInHierarchy());
  EXPECT_EQ(panel->Find("Buttons")->Child(1)->Name(), "Cancel");
  auto* probe = panel->GetComponent<AssetTestProbe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->label, "root");
  EXPECT_EQ(probe->count, 7) << "an unset field keeps its constructor default";
  EXPECT_EQ(RootCount(), 1u);
}


// Points the global gAssetHooks at this fixture's list for the length of one test. The engine is a
// member of the base class and is destroyed after the list, so the pointer has to be cleared in
// TearDown, or a hook run during that destruction would write to a vector that is gone.
class AssetHooks : public AssetTest {
 protected:
  void SetUp() override {
    AssetTest::SetUp();
    gAssetHooks = &hooks;
  }
  void TearDown() override {
    // Cleared before the base tears down, so nothing after this point is recorded.
    gAssetHooks = nullptr;
    AssetTest::TearDown();
  }
  // Hands over the recorded names and leaves the list empty, so the next call returns only what
  // has happened since.
  std::vector<std::string> Take() { return std::exchange(hooks, {}); }
  std::vector<std::string> hooks;
};

// Three probes in different states: "root" is active, "leaf" sits under an inactive entity and
// "quiet" is itself disabled. The root's reference points to "Leaf", which stands later in the
// file, so it can be filled in only once that entity exists.
const char* kProbes = R"({"name": "Root",
  "components": [{"type": "AssetTestProbe", "fields": {"label": "root", "target": "Root/Off/Leaf"}}],
  "children": [
    {"name": "Off", "active": false, "children": [
      {"name": "Leaf", "components": [{"type": "AssetTestProbe", "fields": {"label": "leaf"}}]}]},
    {"name": "Quiet", "components": [
      {"type": "AssetTestProbe", "enabled": false, "fields": {"label": "quiet"}}]}]})";

TEST_F(AssetHooks, OnCreateRunsWithFieldsAndReferencesSetBeforeInstantiateReturns) {
  WriteAsset("Templates/Probes", kProbes);
  Entity* root = Resources::Instantiate("Templates/Probes");
  ASSERT_NE(root, nullptr);
  // Every OnCreate (active or not), then OnEnable where active and enabled.
  EXPECT_EQ(Take(), (std::vector<std::string>{"Create root", "Create leaf", "Create quiet",
                                              "Enable root"}));
  // The probe noted its label and its target's name while OnCreate ran. Finding "Leaf" there means
  // references across the whole tree were resolved before the first OnCreate.
  EXPECT_EQ(root->GetComponent<AssetTestProbe>()->seenAtCreate, "root|Leaf");
  // The first frame starts and updates the root alone. The probe under the inactive entity and the
  // disabled one get neither call.
  engine.Frame(1.0 / 60);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Start root", "Update root"}));
  // Activating "Off" enables the leaf at once, without waiting for a frame. OnCreate is not
  // repeated, since it already ran while the entity was inactive.
  root->Find("Off")->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Enable leaf"}));
}

// Instantiates a template from inside its OnUpdate, as game components do.
class AssetTestSpawner : public Component {
 public:
  Entity* spawned = nullptr;
  bool sawCreate = false;
  void OnUpdate() override {
    // Spawns once only. Without this each frame would add another copy and the hook list of the
    // second frame would differ.
    if (spawned) return;
    // Passing its own entity as the parent adds children to the very entity that is being updated,
    // the hardest moment for the update loop.
    spawned = Resources::Instantiate("Templates/Probes", &entity());
    // Read straight after the call returns, so it is true only if OnCreate ran inside Instantiate
    // and was not put off to a later point in the frame.
    sawCreate = spawned && spawned->GetComponent<AssetTestProbe>()->seenAtCreate == "root|Leaf";
  }
};

TEST_F(AssetHooks, InstantiateWorksFromInsideAHookDuringAFrame) {
  WriteAsset("Templates/Probes", kProbes);
  auto* spawner = engine.CreateEntity("Spawner")->AddComponent<AssetTestSpawner>();
  engine.Frame(1.0 / 60);
  ASSERT_NE(spawner->spawned, nullptr);
  EXPECT_TRUE(spawner->sawCreate);
  EXPECT_EQ(spawner->spawned->Parent(), &spawner->entity());
  // Made during the update loop: no more hooks of that frame, a start before the next update.
  EXPECT_EQ(Take(), (std::vector<std::string>{"Create root", "Create leaf", "Create quiet",
                                              "Enable root"}));
  engine.Frame(1.0 / 60);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Start root", "Update root"}));
}

// A template that makes a copy of a file holding itself (a bike whose wheel-dust template is
// that bike) is refused with the chain of files, instead of copying itself for ever in the
// first frame; templates that end are made as before.
TEST_F(AssetTest, ATemplateThatInstantiatesItselfIsRefusedWithItsChain) {
  // Makes the text of a one-entity file whose AssetTestCopier is told to copy the asset named by
  // spawn. The files below form a loop of one, a loop of two and a chain that ends at "Plain",
  // which has no copier.
  auto copier = [](const char* name, const char* spawn) {
    return std::string(R"({"name": ")") + name +
           R"(", "components": [{"type": "AssetTestCopier", "fields": {"spawn": ")" + spawn + R"("}}]})";
  };
  WriteAsset("Templates/Bike", copier("Bike", "Templates/Bike"));
  WriteAsset("Templates/BikeA", copier("BikeA", "Templates/DustA"));
  WriteAsset("Templates/DustA", copier("DustA", "Templates/BikeA"));
  WriteAsset("Templates/Plain", R"({"name": "Dust"})");
  WriteAsset("Templates/Ends", copier("Ends", "Templates/Plain"));
  // The expected count covers all levels together. For "Ends" the level's bike makes one copy and
  // that copy makes one of "Plain", which gives 2. In both loops not even the outermost copy is
  // made, so the count stays at 0.
  struct Case {
    const char* level;   // what the level's bike names
    const char* chain;   // the refusal, or null when it is made
    int copies;
  } cases[] = {
      {"Templates/Bike", "Templates/Bike -> Templates/Bike", 0},
      {"Templates/DustA", "Templates/DustA -> Templates/BikeA -> Templates/DustA", 0},
      {"Templates/Ends", nullptr, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    log.Clear();
    // The counter is static and shared by all copiers, so it would carry over from the previous
    // case.
    AssetTestCopier::copiesMade = 0;
    Entity* bike = engine.CreateEntity("LevelBike");
    // This bike is built in code, not from a file, so the reported chain begins with the first
    // asset it names. The path is set before the first frame runs.
    bike->AddComponent<AssetTestCopier>()->spawn.path = c.level;
    // Several frames leave time for a copy made in one frame to act in a later one, and would
    // expose a loop that grows by a step each frame.
    for (int i = 0; i < 3; ++i) engine.Frame(1.0 / 60);
    EXPECT_EQ(AssetTestCopier::copiesMade, c.copies);
    if (c.chain) {
      EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("it instantiates itself again: ") + c.chain));
    } else {
      EXPECT_FALSE(log.Contains("instantiates itself"));
    }
    // The roots are gathered into a separate list first, because destroying one changes the
    // scene's own list while it would be walked. Removing them keeps this case's bike from running
    // again in the next case.
    std::vector<Entity*> roots;
    for (auto& r : engine.ActiveScene().Roots()) roots.push_back(r.get());
    for (Entity* r : roots) DestroyImmediate(r);
  }
}

// The first probe of the file is valid and the bad reference sits in a child after it, so the
// failure comes with good parts already described. None of them may be created, enabled or left
// behind.
TEST_F(AssetHooks, AFailedInstantiateInsideAFrameLeavesNothingAndRunsNoHook) {
  WriteAsset("Templates/Broken", R"({"name": "Root",
    "components": [{"type": "AssetTestProbe", "fields": {"label": "first"}}],
    "children": [{"name": "Bad", "components": [
      {"type": "AssetTestProbe", "fields": {"label": "bad", "target": "Root/Nowhere"}}]}]})");
  struct Tries : Component {
    // Starts as a non-null value that is never dereferenced. Finding null afterwards proves that
    // OnUpdate ran and that Instantiate returned null, which a null start could not show.
    Entity* result = reinterpret_cast<Entity*>(1);
    void OnUpdate() override { result = Resources::Instantiate("Templates/Broken", &entity()); }
  };
  auto* tries = engine.CreateEntity("Host")->AddComponent<Tries>();
  engine.Frame(1.0 / 60);
  EXPECT_EQ(tries->result, nullptr);
  EXPECT_EQ(tries->entity().ChildCount(), 0u);
  EXPECT_TRUE(engine.FindObjectsOfType<AssetTestProbe>(true).empty());
  EXPECT_TRUE(Take().empty()) << "no hook of a half-built component runs";
  engine.Frame(1.0 / 60);  // the frame after copes with the removed components
  // Only the Tries component is left. It tried and failed again in the second frame, so repeated
  // failures do not pile up components either.
  EXPECT_EQ(engine.ComponentCount(), 1u);
}

// The two entities refer to each other, so one reference always points to something that stands
// later in the file. Two copies with identical names live in the same scene, which would expose a
// lookup that searched outside its own copy.
TEST_F(AssetTest, ReferencesPointIntoTheirOwnCopy) {
  WriteAsset("Templates/Pair", R"({"name": "Pair", "children": [
    {"name": "A", "components": [{"type": "AssetTestProbe", "fields": {
       "label": "a", "target": "Pair/B", "peer": "Pair/B"}}]},
    {"name": "B", "components": [{"type": "AssetTestProbe", "fields": {
       "label": "b", "target": "Pair", "peer": "Pair/A:AssetTestProbe"}}]}]})");
  Entity* one = Resources::Instantiate("Templates/Pair");
  Entity* two = Resources::Instantiate("Templates/Pair");
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  for (Entity* copy : {one, two}) {
    auto* a = copy->Find("A")->GetComponent<AssetTestProbe>();
    auto* b = copy->Find("B")->GetComponent<AssetTestProbe>();
    EXPECT_EQ(a->target.Get(), copy->Find("B"));
    EXPECT_EQ(a->peer.Get(), b) << "a reference to a later entity of the file";
    // A path of just the root's name refers to the root entity itself.
    EXPECT_EQ(b->target.Get(), copy);
    EXPECT_EQ(b->peer.Get(), a);
  }
}

TEST_F(AssetTest, LocalLayoutOrWorldPoseUnderATransformedParent) {
  WriteAsset("Templates/Marker", R"({"name": "Marker",
    "transform": {"position": [1, 2, 3], "rotation": [0, 45, 0], "scale": [2, 2, 2]},
    "children": [{"name": "Tip", "transform": {"position": [0, 0, 1]}}]})");
  Entity* parent = engine.CreateEntity("Parent");
  parent->transform().SetLocalPosition({10, 0, 0});
  parent->transform().SetLocalRotation(Quat::Euler(0, 90, 0));
  parent->transform().SetLocalScale({2, 2, 2});

  Entity* local = Resources::Instantiate("Templates/Marker", parent);
  ASSERT_NE(local, nullptr);
  ExpectNearVec(local->transform().LocalPosition(), {1, 2, 3});
  ExpectNearVec(local->transform().LocalScale(), {2, 2, 2});
  // (1, 2, 3) scaled by 2 and turned 90 degrees right: (6, 4, -2), then moved by (10, 0, 0).
  ExpectNearVec(local->transform().Position(), {16, 4, -2});
  // Both turns are about the vertical axis, so the parent's 90 degrees and the file's 45 add up to
  // 135.
  EXPECT_LT(Angle(local->transform().Rotation(), Quat::Euler(0, 135, 0)), 1e-2f);

  // With true as the last argument the file's pose is taken as a world pose and the local one is
  // worked out from the parent. Here the local position has to be (-1.5, 1, -4.5): doubled it is
  // (-3, 2, -9), turned it is (-9, 2, 3), and moved by 10 along x it is (1, 2, 3).
  Entity* world = Resources::Instantiate("Templates/Marker", parent, true);
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->Parent(), parent);
  ExpectNearVec(world->transform().Position(), {1, 2, 3});
  EXPECT_LT(Angle(world->transform().Rotation(), Quat::Euler(0, 45, 0)), 1e-2f);
  // The parent is already scaled by 2, so the root's local scale has to become 1 for the world
  // scale to be the file's 2.
  ExpectNearVec(world->transform().LossyScale(), {2, 2, 2});
  // Children keep their layout under the root either way.
  ExpectNearVec(world->Find("Tip")->transform().LocalPosition(), {0, 0, 1});
}

TEST_F(AssetTest, LoadSharesOneParsedAssetUntilTheCacheIsCleared) {
  WriteAsset("UI/Cached", R"({"name": "Cached"})");
  auto first = Resources::Load("UI/Cached");
  ASSERT_NE(first, nullptr);
  // Compares the pointers themselves: the second load must return the same object, not an equal
  // one parsed again.
  EXPECT_EQ(Resources::Load("UI/Cached"), first);
  // Rewriting the file does not refresh a cached asset. The new text is seen only after
  // ClearCache.
  WriteAsset("UI/Cached", R"({"name": "Changed"})");
  EXPECT_EQ(Resources::Instantiate("UI/Cached")->Name(), "Cached") << "served from the cache";
  Resources::ClearCache();
  auto fresh = Resources::Load("UI/Cached");
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->Roots().front().name, "Changed");
}

TEST_F(AssetTest, AMalformedFileIsNotCachedSoAFixedFileLoads) {
  WriteAsset("UI/Later", R"({"name": )");
  EXPECT_EQ(Resources::Load("UI/Later"), nullptr);
  WriteAsset("UI/Later", R"({"name": "Fixed"})");
  // There is no ClearCache before this load. If the earlier failure had been remembered, the
  // corrected file would still give null.
  auto fixed = Resources::Load("UI/Later");
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->Roots().front().name, "Fixed");
}

// A file can list several roots under "entities". Instantiate returns a single entity and so
// refuses such a file, while InstantiateAll returns the roots in file order.
TEST_F(AssetTest, ASceneFileWithSeveralRootsNeedsInstantiateAll) {
  auto asset = Resources::Parse(R"({"entities": [{"name": "Sun"}, {"name": "Ground"}]})", "two roots");
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(Resources::Instantiate(*asset), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "has 2 root entities; Instantiate needs exactly one"));
  auto roots = Resources::InstantiateAll(*asset);
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[1]->Name(), "Ground");
  // Exactly two roots also shows that the refused call before left none behind.
  EXPECT_EQ(RootCount(), 2u);
}

}  // namespace
}  // namespace km::test
