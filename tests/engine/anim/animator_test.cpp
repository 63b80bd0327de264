// The animation-state machine: states switched by parameters, exit times, triggers, clips
// driving screens and UI values, and the controller files' errors.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/engine.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/ui_rect.h"
#include "tests/engine/assets/asset_fixture.h"

namespace km {
namespace {

// Three screens: a title, a menu with its fading panel, and a level grid; a "Back" trigger
// and a timed splash that passes on by itself.
constexpr const char* kScreens = R"({
  "parameters": [
    {"name": "Menu", "type": "bool"},
    {"name": "Level", "type": "bool"},
    {"name": "Back", "type": "trigger"}
  ],
  "defaultState": "Title",
  "states": [
    {"name": "Title", "tracks": [{"path": "Title", "property": "active", "keys": [[0, 1]]}]},
    {"name": "Menu", "tracks": [
      {"path": "Menu", "property": "active", "keys": [[0, 1]]},
      {"path": "Menu", "property": "alpha", "keys": [[0, 0], [0.5, 1]]},
      {"path": "Menu", "property": "anchoredPosition.x", "keys": [[0, -200], [0.5, 0]]}
    ]},
    {"name": "Level", "tracks": [{"path": "Grid", "property": "active", "keys": [[0, 1]]}]},
    {"name": "Splash", "length": 1, "tracks": [{"path": "Title", "property": "scale", "keys": [[0, 1], [1, 2]]}]},
    {"name": "Spin", "loop": true, "tracks": [{"path": "Title", "property": "rotation.z", "keys": [[0, 0], [2, 90]]}]}
  ],
  "transitions": [
    {"from": "Title", "to": "Menu", "conditions": [{"param": "Menu"}]},
    {"from": "Menu", "to": "Level", "conditions": [{"param": "Level"}, {"param": "Menu", "is": true}]},
    {"from": "Level", "to": "Menu", "conditions": [{"param": "Level", "is": false}]},
    {"from": "*", "to": "Title", "conditions": [{"param": "Back"}]},
    {"from": "Splash", "to": "Title", "exitTime": 1}
  ]
})";

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = Entity::Create("Canvas");
    for (const char* name : {"Title", "Menu", "Grid"}) {
      Entity* e = Entity::Create(name, root);
      e->AddComponent<UiRect>();
    }
    menuGroup = root->Find("Menu")->AddComponent<AlphaGroup>();
    anim = root->AddComponent<Animator>();
    auto c = AnimatorController::Parse(kScreens, "screens");
    ASSERT_TRUE(c);
    anim->SetController(c);
  }
  bool Shown(const char* name) { return root->Find(name)->ActiveSelf(); }
  void Frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) engine.Frame(dt);
  }

  Engine engine;
  LogCapture log;
  Entity* root = nullptr;
  AlphaGroup* menuGroup = nullptr;
  Animator* anim = nullptr;
};

// The machine starts in the default state; a parameter change is seen by the next update,
// and a transition needs every one of its conditions.
TEST_F(AnimatorTest, ParametersSwitchScreensOnTheNextUpdate) {
  EXPECT_EQ(anim->CurrentState(), "Title");
  anim->SetBool("Menu", true);
  EXPECT_EQ(anim->CurrentState(), "Title");  // seen by the next update
  Frames(1);
  EXPECT_EQ(anim->CurrentState(), "Menu");
  EXPECT_TRUE(Shown("Menu"));

  // Both conditions must hold; "Level" alone is not enough once "Menu" is false.
  anim->SetBool("Menu", false);
  anim->SetBool("Level", true);
  Frames(1);
  EXPECT_EQ(anim->CurrentState(), "Menu");
  anim->SetBool("Menu", true);
  Frames(1);
  EXPECT_EQ(anim->CurrentState(), "Level");
  EXPECT_TRUE(anim->GetBool("Level"));
  anim->SetBool("Level", false);
  Frames(1);
  EXPECT_EQ(anim->CurrentState(), "Menu");
}

// Write defaults: a screen a state does not animate goes back to the flag it had when the
// animator bound it, so a layout with every screen hidden shows exactly one at a time.
TEST_F(AnimatorTest, OnlyTheCurrentStatesScreenShowsWhenTheLayoutHidesThemAll) {
  for (const char* n : {"Title", "Menu", "Grid"}) root->Find(n)->SetActive(false);
  anim->Rebind();
  anim->Play("Title");
  EXPECT_TRUE(Shown("Title"));
  EXPECT_FALSE(Shown("Menu"));
  EXPECT_FALSE(Shown("Grid"));
  anim->SetBool("Menu", true);
  anim->SetBool("Level", true);
  Frames(1);  // Title -> Menu -> Level in one update: the chain is followed
  EXPECT_EQ(anim->CurrentState(), "Level");
  EXPECT_FALSE(Shown("Title"));
  EXPECT_FALSE(Shown("Menu"));
  EXPECT_TRUE(Shown("Grid"));
}

// Clip values between keys, held after the last key, and looping.
TEST_F(AnimatorTest, ClipsInterpolateUiValuesAndLoop) {
  anim->SetBool("Menu", true);
  Frames(1, 0.01);  // enters Menu at state time 0
  EXPECT_NEAR(menuGroup->Alpha(), 0.f, 1e-5f);
  EXPECT_NEAR(root->Find("Menu")->GetComponent<UiRect>()->anchoredPosition.x, -200.f, 1e-3f);
  Frames(25, 0.01);  // 0.25 s in
  EXPECT_NEAR(menuGroup->Alpha(), 0.5f, 1e-3f);
  EXPECT_NEAR(root->Find("Menu")->GetComponent<UiRect>()->anchoredPosition.x, -100.f, 0.1f);
  Frames(50, 0.01);
  EXPECT_FLOAT_EQ(menuGroup->Alpha(), 1.f);
  EXPECT_NEAR(anim->NormalizedTime(), 0.75f / 0.5f, 1e-3f);  // grows past 1: no loop

  anim->Play("Spin");
  anim->Advance(3);  // 3 s into a 2 s loop: 1 s of the clip
  EXPECT_NEAR(root->Find("Title")->transform().LocalEulerAngles().z, 45.f, 0.01f);
}

// Exit time: the splash passes on to the title when its length is up, and not before.
TEST_F(AnimatorTest, ExitTimeWaitsForTheStatesLength) {
  anim->Play("Splash");
  anim->Advance(0.5f);
  EXPECT_EQ(anim->CurrentState(), "Splash");
  EXPECT_NEAR(root->Find("Title")->transform().LocalScale().x, 1.5f, 1e-4f);
  anim->Advance(0.49f);
  EXPECT_EQ(anim->CurrentState(), "Splash");
  anim->Advance(0.02f);
  EXPECT_EQ(anim->CurrentState(), "Title");
}

// A trigger fires its transition once and resets; from any state, but not back to itself.
TEST_F(AnimatorTest, TriggersFireOnceFromAnyState) {
  std::vector<std::string> entered;
  anim->stateEntered.AddListener([&](const std::string& s) { entered.push_back(s); });
  anim->SetBool("Menu", true);
  Frames(1);
  anim->SetBool("Menu", false);
  anim->SetTrigger("Back");
  Frames(1);
  EXPECT_EQ(anim->CurrentState(), "Title");
  EXPECT_FALSE(anim->GetBool("Back"));  // consumed
  Frames(3);
  EXPECT_EQ(entered, (std::vector<std::string>{"Menu", "Title"}));

  // A trigger set while already in the target state is not consumed by a self-transition.
  anim->SetTrigger("Back");
  Frames(1);
  EXPECT_EQ(entered.size(), 2u);
}

// Menus run on real time: an unscaled animator moves on at time scale 0, a scaled one not.
TEST_F(AnimatorTest, UnscaledAnimatorPlaysWhileTimeIsStopped) {
  anim->Play("Splash");
  Time::SetTimeScale(0);
  Frames(90);
  EXPECT_EQ(anim->CurrentState(), "Splash");
  anim->unscaledTime = true;
  Frames(70);
  EXPECT_EQ(anim->CurrentState(), "Title");
  Time::SetTimeScale(1);
}

// Unknown names are logged once each and change nothing.
TEST_F(AnimatorTest, UnknownParametersAndStatesAreLoggedAndIgnored) {
  anim->SetBool("Jump", true);
  anim->SetBool("Jump", true);
  EXPECT_FALSE(anim->GetBool("Jump"));
  EXPECT_EQ(log.Count("no parameter \"Jump\""), 1);
  anim->Play("Nowhere");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no state \"Nowhere\""));
  EXPECT_EQ(anim->CurrentState(), "Title");
}

// Screens shown by state through a component listening to the animator, including the
// entity the component sits on (it keeps listening while hidden).
TEST_F(AnimatorTest, StateObjectsShowTheirTargetsInTheirStates) {
  Entity* grid = root->Find("Grid");
  auto* objects = grid->AddComponent<AnimatorStateObjects>();
  objects->animator = Ref<Animator>(anim);
  objects->states = {"Level"};
  objects->OnCreate();  // fields set after it was made, as loading does before OnCreate
  EXPECT_FALSE(grid->ActiveSelf());
  anim->SetBool("Menu", true);
  anim->SetBool("Level", true);
  Frames(1);
  EXPECT_TRUE(grid->ActiveSelf());
  anim->SetBool("Level", false);
  Frames(1);
  EXPECT_FALSE(grid->ActiveSelf());
}

// Broken controller files: each is refused whole with a line naming the place.
TEST(AnimatorControllerFile, MalformedControllersAreRefusedWithTheirPlace) {
  struct Case {
    const char* text;
    const char* place;
  } cases[] = {
      {"[1, 2]", "not a JSON object"},
      {"{\"states\": []}", "states"},
      {"{\"states\": [{\"name\": \"A\"}, {\"name\": \"A\"}]}", "repeats the name \"A\""},
      {"{\"states\": [{\"name\": \"A\"}], \"transitions\": [{\"from\": \"A\", \"to\": \"B\", \"exitTime\": 1}]}",
       "names no state: \"B\""},
      {"{\"states\": [{\"name\": \"A\"}], \"transitions\": [{\"from\": \"A\", \"to\": \"A\", \"conditions\": [{\"param\": \"X\"}]}]}",
       "names no parameter"},
      {"{\"states\": [{\"name\": \"A\"}], \"transitions\": [{\"from\": \"*\", \"to\": \"A\"}]}",
       "no condition and no exit time"},
      {"{\"states\": [{\"name\": \"A\", \"tracks\": [{\"property\": \"alpha\", \"keys\": [[1, 0], [0, 1]]}]}]}",
       "comes before the key ahead of it"},
      {"{\"states\": [{\"name\": \"A\", \"tracks\": [{\"property\": \"alpha\", \"keys\": [[0, 1e39]]}]}]}",
       "finite value"},
      {"{\"states\": [{\"name\": \"A\", \"tracks\": [{\"property\": \"colour\", \"keys\": [[0, 1]]}]}]}",
       "not a property an animator drives"},
      {"{\"parameters\": [{\"name\": \"P\", \"type\": \"float\"}], \"states\": [{\"name\": \"A\"}]}",
       "not \"bool\" or \"trigger\""},
      {"{\"states\": [{\"name\": \"A\"}], \"defaultState\": \"Z\"}", "defaultState"},
      {"{\"states\": [{\"name\": \"A\", \"length\": -1}]}", "length"},
      {"{\"states\": [", "not valid JSON"},
  };
  for (const auto& c : cases) {
    LogCapture log;
    EXPECT_EQ(AnimatorController::Parse(c.text, "broken"), nullptr) << c.text;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Animator controller broken")) << c.text;
    EXPECT_TRUE(log.Contains(c.place)) << c.text << " should name " << c.place;
  }
}

// From an asset, as a scene loads it: the Animator's controller path is read when the
// component is made; a missing controller leaves a still animator and a logged error.
class AnimatorAsset : public test::AssetTest {};

TEST_F(AnimatorAsset, SceneAnimatorLoadsItsControllerFile) {
  WriteAsset("Animators/Screens.anim", kScreens);
  WriteAsset("UI/Screens", R"({"name": "Canvas", "components": [
      {"type": "Animator", "fields": {"controller": "Animators/Screens", "unscaledTime": true}}],
    "children": [
      {"name": "Title", "active": false}, {"name": "Menu", "active": false},
      {"name": "Grid", "active": false,
       "components": [{"type": "AnimatorStateObjects", "fields": {"animator": "Canvas:Animator", "states": ["Level"]}}]}
    ]})");
  Entity* canvas = Resources::Instantiate("UI/Screens");
  ASSERT_TRUE(canvas) << (log.Lines().empty() ? "" : log.Lines().back().text);
  auto* anim = canvas->GetComponent<Animator>();
  ASSERT_TRUE(anim);
  EXPECT_EQ(anim->CurrentState(), "Title");
  EXPECT_TRUE(canvas->Find("Title")->ActiveSelf());
  EXPECT_FALSE(canvas->Find("Menu")->ActiveSelf());
  anim->SetBool("Menu", true);
  anim->SetBool("Level", true);
  engine.Frame(1.0 / 60);
  EXPECT_TRUE(canvas->Find("Grid")->ActiveSelf());
  EXPECT_FALSE(canvas->Find("Title")->ActiveSelf());
  EXPECT_FALSE(log.Contains(LogLevel::Error, "Animators/Screens"));

  WriteAsset("UI/Lost", R"({"name": "Lost", "components": [
      {"type": "Animator", "fields": {"controller": "Animators/Missing"}}]})");
  Entity* lost = Resources::Instantiate("UI/Lost");
  ASSERT_TRUE(lost);
  EXPECT_EQ(lost->GetComponent<Animator>()->CurrentState(), "");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Animator controller Animators/Missing not found"));
  lost->GetComponent<Animator>()->SetBool("Menu", true);  // harmless
}

}  // namespace
}  // namespace km
