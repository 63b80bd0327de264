// The multi-touch manager: fingers followed by id, one button per finger in priority order,
// release rules (slide off, lift, disabled meanwhile), the obstruction test against the UI
// ray caster, and the three colours.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_system.h"
#include "game/ride/touch_button_manager.h"

namespace km::game {
namespace {

class TouchManagerTest : public ::testing::Test {
 protected:
  TouchManagerTest() {
    canvas = engine.CreateEntity("Canvas");
    canvas->AddComponent<Canvas>();
    a = MakeButton("A", {100, 100}, {200, 200});
    b = MakeButton("B", {200, 100}, {200, 200});  // overlaps A on x 200..300
    c = MakeButton("C", {700, 100}, {200, 200});
    Entity* m = engine.CreateEntity("Manager");
    manager = m->AddComponent<TouchButtonManager>();
    for (TouchButton* t : {a, b, c}) {
      manager->touchButtons.push_back(Ref<TouchButton>(t));
      t->onTouchDown.AddListener([this, t](Vec2) { events += t->entity().Name() + "down "; });
      t->onTouchUp.AddListener([this, t] { events += t->entity().Name() + "up "; });
    }
    engine.Frame(1.0 / 60);
  }
  TouchButton* MakeButton(const char* name, Vec2 at, Vec2 size) {
    Entity* e = engine.CreateEntity(name, canvas);
    auto* r = e->AddComponent<UiRect>();
    r->anchorMin = r->anchorMax = {0, 0};
    r->pivot = {0, 0};
    r->anchoredPosition = at;
    r->sizeDelta = size;
    e->AddComponent<Image>();
    return e->AddComponent<TouchButton>();
  }
  // One frame with these fingers down (id, position); every other finger is up.
  void Fingers(std::vector<Touch> touches) {
    UiSystem::Get().LayoutAll();
    manager->Track(touches);
  }
  static Touch F(int id, float x, float y) { return Touch{id, {x, y}}; }
  Color Colour(TouchButton* t) { return t->GetComponent<Image>()->color; }

  Engine engine;
  Entity* canvas;
  TouchButton *a, *b, *c;
  TouchButtonManager* manager;
  std::string events;
};

TEST_F(TouchManagerTest, TwoFingersHoldTwoButtonsAtOnceAndEachLiftReleasesItsOwn) {
  Fingers({F(1, 150, 150), F(2, 750, 150)});
  EXPECT_EQ(events, "Adown Cdown ");
  EXPECT_EQ(a->activeTouches.size(), 1u);
  EXPECT_EQ(c->activeTouches.size(), 1u);
  EXPECT_EQ(Colour(a), a->pressedColor);
  EXPECT_EQ(Colour(c), c->pressedColor);
  EXPECT_EQ(Colour(b), b->normalColor);
  Fingers({F(2, 760, 150)});  // finger 1 lifted on A
  EXPECT_EQ(events, "Adown Cdown Aup ");
  EXPECT_EQ(Colour(a), a->normalColor);
  EXPECT_EQ(Colour(c), c->pressedColor);
  Fingers({});
  EXPECT_EQ(events, "Adown Cdown Aup Cup ");
  EXPECT_TRUE(manager->touchButtonMap.empty());
}

// The release rules, each a short sequence of frames on button A.
struct ReleaseCase {
  const char* name;
  std::vector<std::vector<Touch>> frames;  // after the landing frame on A
  bool disableBeforeLast;
  const char* events;
};

TEST_F(TouchManagerTest, ReleaseRules) {
  const ReleaseCase cases[] = {
      {"lift on the button", {{}}, false, "Adown Aup "},
      {"slide off raises up at once, lifting later nothing more",
       {{F(1, 150, 600)}, {F(1, 150, 600)}, {}}, false, "Adown Aup "},
      {"lifted over a button disabled meanwhile raises nothing", {{}}, true, "Adown "},
      {"a held finger on a disabled button is let go silently", {{F(1, 150, 150)}, {}}, true,
       "Adown "},
      {"moving on the button keeps it held", {{F(1, 160, 160)}, {F(1, 170, 170)}}, false,
       "Adown "},
  };
  for (const ReleaseCase& rc : cases) {
    events.clear();
    manager->SetButtonEnabled(*a, true);
    Fingers({});
    Fingers({F(1, 150, 150)});
    for (size_t i = 0; i < rc.frames.size(); ++i) {
      if (rc.disableBeforeLast && i + 1 == rc.frames.size()) a->isEnabled = false;
      Fingers(rc.frames[i]);
    }
    EXPECT_EQ(events, rc.events) << rc.name;
  }
}

TEST_F(TouchManagerTest, AFingerOnOverlappingButtonsBelongsToTheFirstListedThatIsUncovered) {
  // B is drawn over A where they overlap, so there A is covered and B takes the finger.
  Fingers({F(4, 250, 150)});
  EXPECT_EQ(events, "Bdown ");
  EXPECT_TRUE(a->activeTouches.empty());
  // Without the obstruction test the first of the list wins.
  Fingers({});
  events.clear();
  manager->eventSystem = nullptr;
  Fingers({F(5, 250, 150)});
  EXPECT_EQ(events, "Adown ");
  EXPECT_TRUE(b->activeTouches.empty());
}

TEST_F(TouchManagerTest, ACoveredButtonIgnoresTheFingerAndTheTestIsLogged) {
  // A cover drawn over C (later in the draw list, so topmost).
  Entity* cover = engine.CreateEntity("Cover", canvas);
  auto* r = cover->AddComponent<UiRect>();
  r->anchorMin = r->anchorMax = r->pivot = {0, 0};
  r->anchoredPosition = {650, 50};
  r->sizeDelta = {400, 400};
  cover->AddComponent<Image>();
  LogCapture log;
  Fingers({F(1, 750, 150), F(2, 150, 150)});
  EXPECT_EQ(events, "Adown ") << "C is covered, A is not";
  EXPECT_TRUE(c->activeTouches.empty());
  EXPECT_TRUE(log.Contains("遮挡"));
  EXPECT_TRUE(log.Contains("未遮挡"));
  EXPECT_TRUE(log.Contains("A 按下 (ID:2)"));
}

TEST_F(TouchManagerTest, WithoutARayCasterTheObstructionTestIsSkippedWithAWarning) {
  manager->graphicRaycaster = nullptr;
  LogCapture log;
  Fingers({F(1, 150, 150)});
  EXPECT_EQ(events, "Adown ");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "遮挡检测组件缺失，跳过遮挡检查"));
}

TEST_F(TouchManagerTest, DisablingAHeldButtonReleasesItsFingersSilentlyAndGreysIt) {
  Fingers({F(1, 150, 150), F(2, 160, 160)});
  ASSERT_EQ(a->activeTouches.size(), 2u);
  LogCapture log;
  manager->SetButtonEnabled(*a, false);
  EXPECT_TRUE(a->activeTouches.empty());
  EXPECT_TRUE(manager->touchButtonMap.empty());
  EXPECT_EQ(Colour(a), a->disabledColor);
  EXPECT_EQ(events, "Adown Adown ") << "no up for either finger";
  EXPECT_EQ(log.Count("Released touch"), 2);
  // A new finger on a disabled button takes nothing.
  Fingers({});
  Fingers({F(3, 150, 150)});
  EXPECT_EQ(events, "Adown Adown ");
  EXPECT_TRUE(a->activeTouches.empty());
}

TEST(TouchManagerStart, AnEmptyListIsLoggedAtStart) {
  Engine engine;
  LogCapture log;
  engine.CreateEntity("M")->AddComponent<TouchButtonManager>();
  engine.Frame(1.0 / 60);
  EXPECT_TRUE(log.Contains("面板没有TouchButton"));
}

}  // namespace
}  // namespace km::game
