/*
 * Drives the small UI behaviours one at a time, each on entities built in code, and checks what
 * they did after a counted number of frames. A test creates an Engine, adds the component, fills
 * in its fields and only then calls Frame, because the first frame is what starts the component.
 * Where the safe area matters, HeldChannel stands in as the size source, so a request stays
 * pending until the test answers it. It is declared before the Engine and so outlives it.
 * LogCapture likewise has to exist before the frame whose messages are checked.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "game/ui/ad_btn_anime.h"
#include "game/ui/adapt_screen.h"
#include "game/ui/language_image_component.h"
#include "game/ui/language_manager.h"
#include "game/ui/language_text_component.h"
#include "game/ui/safe_area.h"
#include "game/ui/screen_resolution_monitor.h"
#include "game/ui/text_fade.h"
#include "game/ui/ui_rotate.h"

namespace km::game {
namespace {

// Holds the safe-area requests of the engines it is attached to until the test answers
// them, like the bridge does.
class HeldChannel {
 public:
  // The installed source captures this object, so the HeldChannel must still exist whenever a
  // component asks for the inset.
  void Attach() {
    SetSafeSizeSource([this](SafeSizeCallback cb) { waiting.push_back(std::move(cb)); });
  }
  // Takes the list out before running it: a callback that asks again lands in the emptied list and
  // waits for the next answer, rather than growing the vector being walked.
  void Answer(int safeSize) {
    auto all = std::move(waiting);
    waiting.clear();
    for (auto& cb : all) cb(safeSize);
  }
  std::vector<SafeSizeCallback> waiting;
};

// Builds a form stretched over its parent. The margin of 7 differs from every offset the inset
// cases expect, so a form nobody touched cannot pass for one that was inset, even with an inset of
// 0.
UiRect* MakeForm(Engine& engine, Entity* parent) {
  Entity* e = engine.CreateEntity("Form", parent);
  auto* r = e->AddComponent<UiRect>();
  r->Stretch();
  r->SetOffsetMin({7, 7});  // laid out with a margin: the inset replaces it
  r->SetOffsetMax({-7, -7});
  return r;
}

TEST(SafeArea, InsetForLandscapePortraitAndZero) {
  struct Case {
    bool portrait;
    int safeSize;
    Vec2 offsetMin, offsetMax;
    int width, hight;
  } cases[] = {
      {false, 80, {80, 0}, {-80, 0}, 80, 0},
      {true, 80, {0, 0}, {0, 80}, 0, 80},
      {false, 0, {0, 0}, {0, 0}, 0, 0},
      {true, 0, {0, 0}, {0, 0}, 0, 0},
  };
  HeldChannel channel;
  for (const auto& c : cases) {
    Engine engine;
    channel.Attach();
    Entity* holder = engine.CreateEntity("Holder");
    holder->AddComponent<UiRect>();
    auto* adapt = holder->AddComponent<AdaptScreen>();
    adapt->formTransForm = MakeForm(engine, holder);
    adapt->IsPortrait = c.portrait;
    // Neither -1 is an expected result, so the cases with inset 0 pass only if the answer really
    // wrote the field for their orientation.
    adapt->width = adapt->hight = -1;
    engine.Frame(1.0 / 60);  // starts: asks the channel
    // Exactly one request per case: Answer empties the list, so nothing is left over from the case
    // before.
    ASSERT_EQ(channel.waiting.size(), 1u);
    channel.Answer(c.safeSize);
    UiRect* form = adapt->formTransForm.Get();
    EXPECT_EQ(form->OffsetMin(), c.offsetMin) << c.portrait << " " << c.safeSize;
    EXPECT_EQ(form->OffsetMax(), c.offsetMax) << c.portrait << " " << c.safeSize;
    EXPECT_EQ(c.portrait ? adapt->hight : adapt->width, c.portrait ? c.hight : c.width);
  }
}

// The callback outlives its component here: the holder is destroyed with the request still
// pending, and a frame runs before the answer so that the destruction has been carried out. The
// final check also shows that the late answer led to no new request.
TEST(SafeArea, NoAnswerOrALateOneChangesNothing) {
  HeldChannel channel;
  Engine engine;
  channel.Attach();
  Entity* holder = engine.CreateEntity("Holder");
  holder->AddComponent<UiRect>();
  auto* adapt = holder->AddComponent<AdaptScreen>();
  UiRect* form = MakeForm(engine, holder);
  adapt->formTransForm = form;
  engine.Frame(1.0 / 60);
  EXPECT_EQ(form->OffsetMin(), (Vec2{7, 7})) << "as laid out until the record arrives";
  Destroy(holder);
  engine.Frame(1.0 / 60);
  channel.Answer(50);  // must not touch the destroyed object
  EXPECT_TRUE(channel.waiting.empty());
}

TEST(ScreenResolutionMonitor, HalvesTheScreenWidthInCanvasUnits) {
  Engine engine;
  auto& ui = engine.Service<UiSystem>();
  ui.SetScreenSize(1920, 1080);
  Entity* canvas = engine.CreateEntity("Canvas");
  canvas->AddComponent<Canvas>();
  // The width of 300 is only a starting value that the monitor has to replace, while the height of
  // 400 has to survive.
  auto make = [&](const char* name) {
    Entity* e = engine.CreateEntity(name, canvas);
    auto* r = e->AddComponent<UiRect>();
    r->sizeDelta = {300, 400};
    return r;
  };
  auto* monitor = canvas->AddComponent<ScreenResolutionMonitor>();
  monitor->moveRectTransform = make("Move");
  monitor->shootRectTransform = make("Shoot");
  LogCapture log;
  engine.Frame(1.0 / 60);
  EXPECT_TRUE(log.Contains("当前屏宽度: 1920"));
  EXPECT_TRUE(log.Contains("当前屏幕一半宽度: 960"));
  EXPECT_EQ(monitor->moveRectTransform->Size(), (Vec2{960, 400}));

  ui.SetScreenSize(960, 540);  // the canvas scale becomes 0.5
  engine.Frame(1.0 / 60);      // lays out at the new scale
  // The monitor's result is read only after this second frame, when the layout of the first has
  // made the new scale of 0.5 available: 960 / 2 = 480 pixels, and 480 / 0.5 = 960 units.
  engine.Frame(1.0 / 60);
  EXPECT_EQ(monitor->lastWidth, 960);
  EXPECT_TRUE(log.Contains("当前屏幕一半宽度: 480"));
  // Still half the screen: 480 pixels are 960 canvas units at scale 0.5.
  EXPECT_FLOAT_EQ(monitor->shootRectTransform->Size().x * 0.5f, 480);
  EXPECT_FLOAT_EQ(monitor->shootRectTransform->Size().y, 400);
}

// Makes the touch areas and their monitor from its own start, as a scene component or a
// panel's set-up would: the monitor starts before any layout pass has seen the areas.
class TouchAreasMaker : public Component {
 public:
  KM_COMPONENT(TouchAreasMaker)
  ScreenResolutionMonitor* monitor = nullptr;
  // The two areas are assigned after AddComponent, so this relies on the monitor starting later
  // than that call, though still within the same frame.
  void OnStart() override {
    auto make = [&](const char* name) {
      Entity* e = engine().CreateEntity(name, &entity());
      auto* r = e->AddComponent<UiRect>();
      r->sizeDelta = {300, 400};
      return r;
    };
    monitor = entity().AddComponent<ScreenResolutionMonitor>();
    monitor->moveRectTransform = make("Move");
    monitor->shootRectTransform = make("Shoot");
  }
};

TEST(ScreenResolutionMonitor, HalfWidthIsRightBeforeTheFirstLayout) {
  // Half the screen in pixels is divided by the canvas scale. For 2400 x 1080 matched to the
  // width, the scale is 2400 / 1920 = 1.25 and 1200 / 1.25 = 960 units; matched to the height it
  // is 1080 / 1080 = 1, which leaves 1200.
  struct Case {
    int w, h;
    float match;      // the canvas scaler: 0 width, 1 height
    float wantUnits;  // half the screen in canvas units
  } cases[] = {
      {1920, 1080, 0, 960},  // scale 1
      {960, 540, 0, 960},    // scale 0.5: 480 pixels
      {2400, 1080, 0, 960},  // scale 1.25: 1200 pixels
      {2400, 1080, 1, 1200}, // matched to the height: scale 1
  };
  for (const auto& c : cases) {
    Engine engine;
    auto& ui = engine.Service<UiSystem>();
    ui.SetScreenSize(c.w, c.h);
    Entity* canvas = engine.CreateEntity("Canvas");
    canvas->AddComponent<Canvas>()->matchWidthOrHeight = c.match;
    Entity* holder = engine.CreateEntity("Holder", canvas);
    holder->AddComponent<UiRect>()->Stretch();
    auto* maker = holder->AddComponent<TouchAreasMaker>();
    // One frame only: a second would let a monitor that started with a wrong scale correct itself
    // unnoticed.
    engine.Frame(1.0 / 60);  // the maker starts, and the monitor in the same pass
    ASSERT_NE(maker->monitor, nullptr);
    for (UiRect* r : {maker->monitor->moveRectTransform.Get(), maker->monitor->shootRectTransform.Get()}) {
      EXPECT_FLOAT_EQ(r->Size().x, c.wantUnits) << c.w << "x" << c.h << " " << r->entity().Name();
      EXPECT_FLOAT_EQ(r->Size().y, 400);
      EXPECT_FLOAT_EQ(r->screenRect.w, c.w * 0.5f) << "half the screen in pixels";
    }
  }
}

TEST(AdBtnAnime, RocksToTwentyDegreesAndBackOnRealTime) {
  struct Case {
    float fadeTime;
    float startZ;  // where the object stands when the rocking (re)starts
  } cases[] = {{1, 0}, {0.5f, 0}, {0.5f, -10}};
  for (const auto& c : cases) {
    Engine engine;
    // Set through a static call rather than on this engine, so the end of each case puts it back
    // to 1.
    Time::SetTimeScale(0);  // rocks while the game is paused
    Entity* e = engine.CreateEntity("VideoButton");
    auto* anime = e->AddComponent<AdBtnAnime>();
    anime->fadeTime = c.fadeTime;
    engine.Frame(0.001);  // starts at 0
    // The angle is changed after the start and AdAnime called again, so the rocking has to take
    // its lower end from where the object stands now, not from where it stood at the start.
    e->transform().SetLocalEulerAngles({0, 0, c.startZ});
    anime->AdAnime();
    // Brings angles above 180 down by a full turn, so that 350 reads as -10 and can be compared
    // with a negative startZ.
    auto z = [&] {
      float a = e->transform().LocalEulerAngles().z;
      return a > 180 ? a - 360 : a;
    };
    const int steps = 100;
    // A hundred frames make up one fadeTime, whatever its length. From -10, fifty frames reach
    // (-10 + 20) / 2 = 5, a hundred reach 20, and the next hundred return to -10.
    double step = c.fadeTime / steps;
    auto run = [&](int n) {
      for (int i = 0; i < n; ++i) engine.Frame(step);
    };
    run(steps / 2);
    EXPECT_NEAR(z(), (c.startZ + 20) / 2, 0.5f) << "linear, halfway; fadeTime " << c.fadeTime;
    run(steps / 2);
    EXPECT_NEAR(z(), 20, 0.5f) << "fadeTime " << c.fadeTime;
    run(steps);
    EXPECT_NEAR(z(), c.startZ, 0.5f) << "and back; fadeTime " << c.fadeTime;
    run(steps);
    EXPECT_NEAR(z(), 20, 0.5f) << "endless; fadeTime " << c.fadeTime;
    Time::SetTimeScale(1);
  }
}

TEST(TextFade, AlphaWalksDownAndUpBetweenZeroAndOne) {
  Engine engine;
  Entity* e = engine.CreateEntity("Blink");
  auto* text = e->AddComponent<Text>();
  text->color = Color(0.2f, 0.4f, 0.6f, 1);
  e->AddComponent<TextFade>();
  // Both start outside the alpha range, so the first frame replaces them.
  float lo = 2, hi = -1;
  int turns = 0;
  float prev = 1;
  bool falling = false;
  for (int i = 0; i < 200; ++i) {
    engine.Frame(1.0 / 60);
    float a = text->color.a;
    lo = std::min(lo, a), hi = std::max(hi, a);
    bool nowFalling = a < prev;
    // The first two frames are not counted, since the direction is not settled until the fade has
    // begun.
    if (i > 1 && nowFalling != falling) ++turns;
    falling = nowFalling, prev = a;
    EXPECT_FLOAT_EQ(text->color.r, 0.2f);
  }
  // At about 34 frames each way a step is near 0.03, so the alpha may stop that far short of an
  // end or overshoot it by as much. Hence the bounds of 0.03 and 0.97 inside and 0.04 outside.
  EXPECT_LT(lo, 0.03f);
  EXPECT_GT(hi, 0.97f);
  EXPECT_LE(hi, 1.04f);
  EXPECT_GE(lo, -0.04f);
  // 200 frames hold nearly six walks of 34, which gives about five turns; four leaves some room.
  EXPECT_GE(turns, 4) << "about 34 frames each way";
}

// A behaviour placed on an object that lacks what it drives logs the gap, naming the object,
// and carries on doing nothing.
TEST(LayoutGaps, AreLoggedWithTheObjectAndSkipped) {
  struct Case {
    const char* name;
    std::function<void(Entity*)> place;
    const char* logged;
  } cases[] = {
      {"Blink", [](Entity* e) { e->AddComponent<TextFade>(); }, "Blink: TextFade has no Text"},
      {"Title",
       [](Entity* e) { e->AddComponent<LanguageTextComponent>()->EnglishText = "Shop"; },
       "Title: LanguageTextComponent has no Text to show 'Shop'"},
      {"Flag",
       [](Entity* e) { e->AddComponent<LanguageImageComponent>()->EnglishSprite = {"Pictures/coin"}; },
       "Flag: LanguageImageComponent has no Image"},
      {"Holder", [](Entity* e) { e->AddComponent<AdaptScreen>(); },
       "Holder: AdaptScreen has no formTransForm"},
      {"Areas",
       [](Entity* e) {
         auto* m = e->AddComponent<ScreenResolutionMonitor>();
         // Only one of the two areas is given, so the message has to name the other.
         m->moveRectTransform = e->AddComponent<UiRect>();
       },
       "Areas: ScreenResolutionMonitor is missing shootRectTransform"},
  };
  HeldChannel channel;
  for (const auto& c : cases) {
    Engine engine;
    channel.Attach();
    LogCapture log;
    Entity* e = engine.CreateEntity(c.name);
    c.place(e);
    engine.Frame(1.0 / 60);
    // Two language changes and another frame give a component further chances to repeat its
    // complaint; the count of 1 below shows that it logs the gap once.
    LanguageManager::ChangLanguge();
    LanguageManager::ChangLanguge();
    engine.Frame(1.0 / 60);
    EXPECT_EQ(log.Count(c.logged), 1) << c.name;
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged)) << c.name;
  }
  EXPECT_TRUE(channel.waiting.empty()) << "nothing to inset: the channel is not asked";
}

TEST(UIRotate, TurnsEveryPhysicsStep) {
  Engine engine;
  Entity* e = engine.CreateEntity("Spinner");
  // Two degrees a step over ten steps make the 20 expected below.
  e->AddComponent<UIRotate>()->don = {0, 0, 2};
  for (int i = 0; i < 10; ++i) engine.Frame(0.02);  // one step a frame
  EXPECT_NEAR(e->transform().LocalEulerAngles().z, 20, 0.05f);
}

}  // namespace
}  // namespace km::game
