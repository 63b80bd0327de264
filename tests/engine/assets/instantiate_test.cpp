// Building entities from files: the tree, poses, references, hooks, the cache.
#include <gtest/gtest.h>

#include "engine/assets/entity_asset.h"
#include "engine/assets/registry.h"
#include "tests/engine/assets/asset_fixture.h"

namespace km::test {
namespace {

std::vector<std::string>* gHooks = nullptr;

class AssetTestProbe : public Component {
 public:
  KM_COMPONENT(AssetTestProbe)
  std::string label = "unset";
  int count = 7;
  Ref<Entity> target;
  Ref<AssetTestProbe> peer;
  std::string seenAtCreate;  // label and target as OnCreate saw them
  void VisitFields(FieldVisitor& v) override {
    v.Field("label", label);
    v.Field("count", count);
    v.Field("target", target);
    v.Field("peer", peer);
  }
  void OnCreate() override {
    seenAtCreate = label + "|" + (target ? target->Name() : "-");
    if (gHooks) gHooks->push_back("Create " + label);
  }
  void OnEnable() override {
    if (gHooks) gHooks->push_back("Enable " + label);
  }
};
KM_REGISTER_COMPONENT(AssetTestProbe);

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
  EXPECT_FALSE(ok->ActiveInHierarchy());
  EXPECT_EQ(panel->Find("Buttons")->Child(1)->Name(), "Cancel");
  auto* probe = panel->GetComponent<AssetTestProbe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->label, "root");
  EXPECT_EQ(probe->count, 7) << "an unset field keeps its constructor default";
  EXPECT_EQ(RootCount(), 1u);
}

}  // namespace
}  // namespace km::test
