// The browser touch override. On this build (flag false) it keeps itself unique, names its
// object and leaves the mouse and fingers exactly as without it. With the browser path
// turned on for the test, forwarded touch messages (malformed, out of order, repeated ids
// included) press the same UI buttons a mouse presses.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/host/activity.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/standalone_input_module.h"
#include "engine/ui/ui_system.h"
#include "game/bridge/nexa_webgl_touch_input_override.h"

namespace km::game {
namespace {

// Two buttons on a canvas, the device path wired as the program wires it, and optionally
// the override with its module on an object of their own.
struct TouchWorld {
  // The order in here matters: the platform switch is set before the override is added and put
  // back afterwards. The component keeps the answer it got while being added, so BrowserTouch
  // still sees GetIsWebGL() true although the switch is false again.
  explicit TouchWorld(bool withOverride, bool browser = false) {
    NexaWebGLTouchInputOverride::ForceBrowserPlatform(browser);
    engine.Service<InputService>().Attach(engine);
    ConnectDevicePointer(engine);
    engine.Service<UiSystem>().SetScreenSize(1280, 720);
    Entity* canvas = engine.CreateEntity("Canvas");
    // Without scaling, canvas units are screen pixels, so the button positions can be compared
    // directly with the points that messages and mouse events carry.
    canvas->AddComponent<Canvas>()->scaleWithScreenSize = false;
    a = MakeButton(canvas, "A", {300, 300}, &clicksA);
    b = MakeButton(canvas, "B", {900, 300}, &clicksB);
    if (withOverride) {
      Entity* e = engine.CreateEntity("EventSystem");
      // The module goes on first because the override looks for it on its own object and logs an
      // error when there is none, as the "Bare" object further down shows.
      module = e->AddComponent<StandaloneInputModule>();
      touch = e->AddComponent<NexaWebGLTouchInputOverride>();
    }
    // The switch is static and outlives this world, so it is put back here. Otherwise the next
    // world or test in the process would inherit the browser path.
    NexaWebGLTouchInputOverride::ForceBrowserPlatform(false);
    Frame();
  }
  Button* MakeButton(Entity* canvas, const char* name, Vec2 at, int* clicks) {
    Entity* e = engine.CreateEntity(name, canvas);
    auto* r = e->AddComponent<UiRect>();
    // Both anchors sit on one point, so sizeDelta is the full size of the button. At x 300 and x
    // 900, each 200 wide, A and B are well apart and a press can only belong to one of them.
    r->anchorMin = r->anchorMax = {0, 0};
    r->anchoredPosition = at;
    r->sizeDelta = {200, 120};
    e->AddComponent<Image>();
    auto* button = e->AddComponent<Button>();
    // The lambda copies the pointer, because the parameter is gone by the time a click comes. The
    // counter it points to belongs to the world.
    button->onClick.AddListener([clicks] { ++*clicks; });
    return button;
  }
  void Frame() { engine.Frame(1.0 / 60); }
  // A forwarded message from the host page, handed out at the next frame's first stage.
  void Send(const char* method, const std::string& text) {
    // Delivery goes by object name. The object made as "EventSystem" is reached because the
    // override has renamed it by the end of the constructor.
    host::Deliver(NexaWebGLTouchInputOverride::kObjectName, method, text);
  }
  // Builds the four comma-separated fields of a touch message. std::to_string writes a float with
  // six decimals, so At(1, {300, 300}) gives "1,300.000000,300.000000,1". Starts and ends are sent
  // with the same last field, so it does not have to grow from one message to the next.
  static std::string At(int id, Vec2 p, int64_t t = 1) {
    return std::to_string(id) + "," + std::to_string(p.x) + "," + std::to_string(p.y) + "," +
           std::to_string(t);
  }
  Vec2 A() const { return a->GetComponent<UiRect>()->ScreenCenter(); }
  Vec2 B() const { return b->GetComponent<UiRect>()->ScreenCenter(); }

  Engine engine;
  Button *a = nullptr, *b = nullptr;
  int clicksA = 0, clicksB = 0;
  // Both pointers stay null in a world made without the override, so only tests that ask for it
  // may use them.
  StandaloneInputModule* module = nullptr;
  NexaWebGLTouchInputOverride* touch = nullptr;
};

// ---- this build: the flag is false

TEST(WebGLTouchOverride, OnThisBuildTheFlagIsFalseAndEveryQueryIsTheDefault) {
  // The capture has to exist before the world, since the lines checked below are logged while the
  // world is being built.
  LogCapture log;
  EXPECT_FALSE(NexaWebGLTouchInputOverride::BrowserBuild());
  TouchWorld w(true);
  EXPECT_EQ(w.touch->entity().Name(), "UiEventSystem");
  EXPECT_FALSE(w.touch->GetIsWebGL());
  EXPECT_TRUE(log.Contains("WebGL touch input component initialized"));
  EXPECT_TRUE(log.Contains("Not in WebGL platform, using default input system"));
  // The two settings go together: with no override on the module the event system keeps its device
  // input on. The browser path has both the other way round.
  EXPECT_EQ(w.module->InputOverride(), nullptr);
  EXPECT_TRUE(w.engine.Service<UiEventSystem>().deviceInput);

  auto& input = w.engine.Service<InputService>();
  input.QueueMouseMove({123, 45});
  input.QueueMouseButton(0, true, {123, 45});
  w.Frame();
  EXPECT_EQ(w.touch->TouchCount(), 0);
  EXPECT_EQ(w.touch->GetTouch(0).fingerId, Touch{}.fingerId);
  EXPECT_FALSE(w.touch->TouchSupported());
  EXPECT_TRUE(w.touch->MousePresent());
  // The expected values are read from the input service itself, so these checks show the queries
  // passing straight through instead of repeating the numbers queued above.
  EXPECT_EQ(w.touch->MousePosition(), input.MousePosition());
  EXPECT_TRUE(w.touch->GetMouseButton(0));
  EXPECT_EQ(w.touch->GetMouseButtonDown(0), input.GetMouseButtonDown(0));
  EXPECT_EQ(w.touch->GetAxisRaw("Horizontal"), input.GetAxisRaw("Horizontal"));

  // Forwarded messages do nothing here.
  w.Send("OnWebGLTouchStart", TouchWorld::At(3, w.A()));
  w.Send("OnWebGLTouchEnd", TouchWorld::At(3, w.A()));
  w.Frame();
  // The second frame would also catch a touch or click that arrived one frame late.
  w.Frame();
  // The counter stays at 0 too, so the start is dropped before it is counted, not merely kept from
  // the UI.
  EXPECT_EQ(w.touch->StartCount(), 0);
  EXPECT_TRUE(w.touch->Touches().empty());
  EXPECT_EQ(w.clicksA, 0);
}

// The same mouse and finger input, with and without the component: the same clicks and the
// same pressed buttons after every step.
TEST(WebGLTouchOverride, WithTheFlagFalseMouseAndTouchBehaveAsWithoutIt) {
  using Step = std::function<void(InputService&, const TouchWorld&)>;
  // One continuous sequence, where each step builds on the state left by the last. The mouse
  // clicks A; fingers 2 and 5 overlap on B and A, and 5 is lifted away from both buttons; the
  // mouse is pressed on B but released on A; finally a finger still down on A is ended by
  // QueueReleaseAll.
  const std::vector<Step> steps = {
      [](InputService& in, const TouchWorld& w) { in.QueueMouseMove(w.A()); },
      [](InputService& in, const TouchWorld& w) { in.QueueMouseButton(0, true, w.A()); },
      [](InputService& in, const TouchWorld& w) { in.QueueMouseButton(0, false, w.A()); },
      [](InputService& in, const TouchWorld& w) { in.QueueFinger(2, TouchPhase::Began, w.B()); },
      [](InputService& in, const TouchWorld& w) { in.QueueFinger(5, TouchPhase::Began, w.A()); },
      [](InputService& in, const TouchWorld& w) { in.QueueFinger(2, TouchPhase::Ended, w.B()); },
      [](InputService& in, const TouchWorld& w) { in.QueueFinger(5, TouchPhase::Moved, {640, 650}); },
      [](InputService& in, const TouchWorld&) { in.QueueFinger(5, TouchPhase::Ended, {640, 650}); },
      [](InputService& in, const TouchWorld& w) { in.QueueMouseButton(0, true, w.B()); },
      [](InputService& in, const TouchWorld& w) { in.QueueMouseMove(w.A()); },
      [](InputService& in, const TouchWorld& w) { in.QueueMouseButton(0, false, w.A()); },
      [](InputService& in, const TouchWorld& w) { in.QueueFinger(1, TouchPhase::Began, w.A()); },
      [](InputService& in, const TouchWorld&) { in.QueueReleaseAll(); },
  };
  TouchWorld plain(false);
  TouchWorld with(true);
  for (size_t i = 0; i < steps.size(); ++i) {
    // Both worlds take the same step and the same two frames before they are compared, so a
    // difference can only come from the override.
    for (TouchWorld* w : {&plain, &with}) {
      steps[i](w->engine.Service<InputService>(), *w);
      w->Frame();
      w->Frame();
    }
    EXPECT_EQ(with.clicksA, plain.clicksA) << "after step " << i;
    EXPECT_EQ(with.clicksB, plain.clicksB) << "after step " << i;
    EXPECT_EQ(with.a->IsPressed(), plain.a->IsPressed()) << "after step " << i;
    EXPECT_EQ(with.b->IsPressed(), plain.b->IsPressed()) << "after step " << i;
  }
  EXPECT_GE(plain.clicksA, 1);  // the sequence clicks something at all
  EXPECT_GE(plain.clicksB, 1);
}

TEST(WebGLTouchOverride, OneOverrideLivesAtATimeAndNeedsItsModule) {
  LogCapture log;
  TouchWorld w(true);
  Entity* other = w.engine.CreateEntity("Second");
  other->AddComponent<StandaloneInputModule>();
  auto* second = other->AddComponent<NexaWebGLTouchInputOverride>();
  w.Frame();
  // The first override stays and the newcomer is removed from its object, so the pointer second
  // must not be used from here on.
  EXPECT_TRUE(w.touch->IsLive());
  EXPECT_EQ(other->GetComponent<NexaWebGLTouchInputOverride>(), nullptr);
  (void)second;
  // The duplicate gives up before it renames anything. Two objects with the same name would make
  // delivery by name ambiguous.
  EXPECT_EQ(other->Name(), "Second");

  Engine alone;  // another run: its own live override
  Entity* bare = alone.CreateEntity("Bare");
  auto* lonely = bare->AddComponent<NexaWebGLTouchInputOverride>();
  // Being live does not depend on the module: the override still counts as the live one, but it
  // logs the error and leaves its object's name alone.
  EXPECT_TRUE(lonely->IsLive());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no StandaloneInputModule"));
  EXPECT_EQ(bare->Name(), "Bare");
}

// ---- the browser path, turned on for these tests

class BrowserTouch : public ::testing::Test {
 protected:
  BrowserTouch() : w(true, true) {}
  void Step() { w.Frame(); }
  // Members are built in the order they are declared, so log must stay above w to catch what the
  // override logs while w is being made.
  LogCapture log;
  TouchWorld w;
};

TEST_F(BrowserTouch, MessagesMakeTouchesWithTheirRecords) {
  EXPECT_TRUE(w.touch->GetIsWebGL());
  EXPECT_EQ(w.module->InputOverride(), w.touch);
  EXPECT_FALSE(w.engine.Service<UiEventSystem>().deviceInput);
  EXPECT_TRUE(log.Contains("WebGL touch system initialized"));
  EXPECT_TRUE(w.touch->TouchSupported());
  EXPECT_FALSE(w.touch->MousePresent());
  // The mouse reads as absent and at the origin here, whatever the device path holds.
  EXPECT_EQ(w.touch->MousePosition(), (Vec2{0, 0}));

  w.Send("OnWebGLTouchStart", "3,10.5,20,123");
  Step();
  ASSERT_EQ(w.touch->TouchCount(), 1);
  // This is a reference into the override's own list, so it is used only before the next message
  // is stepped in.
  const WebTouch& t = w.touch->Touches()[0].touch;
  EXPECT_EQ(t.fingerId, 3);
  EXPECT_EQ(t.position, (Vec2{10.5f, 20}));
  EXPECT_EQ(t.rawPosition, (Vec2{10.5f, 20}));
  EXPECT_EQ(t.phase, TouchPhase::Began);
  // The message carries only an id, a position and a last field. Pressure, tap count and radius
  // variance are values the override fills in itself.
  EXPECT_EQ(t.pressure, 1);
  EXPECT_EQ(t.tapCount, 1);
  EXPECT_FLOAT_EQ(t.radiusVariance, 0.1f);
  EXPECT_TRUE(log.Contains("Touch start: id=3, x=10.5, y=20"));

  w.Send("OnWebGLTouchMove", "3,15.5,20,124");
  Step();
  // The delta is the new position less the previous one: 15.5 - 10.5 = 5 across and 20 - 20 = 0
  // up.
  EXPECT_EQ(w.touch->GetTouch(0).deltaPosition, (Vec2{5, 0}));
  EXPECT_EQ(w.touch->GetTouch(0).phase, TouchPhase::Moved);
  // An index past the end gives a touch with id 0 and a logged warning, not a failure, so callers
  // should stay below TouchCount().
  EXPECT_EQ(w.touch->GetTouch(7).fingerId, 0);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "GetTouch: index 7 out of range, touchCount=1"));

  w.touch->PrintTouchStats();
  EXPECT_TRUE(log.Contains("Platform: WebGL"));
  EXPECT_TRUE(log.Contains("Touch events: Start=1, Move=1, End=0, Cancel=0"));
  EXPECT_TRUE(log.Contains("Touch 0: id=3, phase=Moved, position=(15.5, 20)"));
}

// Text with four fields can still be refused: "nan" is not accepted as a coordinate, 99999999999
// does not fit a 32-bit id, and 99999999999999999999 is too large even for 64 bits.
TEST_F(BrowserTouch, MalformedAndUnknownMessagesAreLoggedAndChangeNothing) {
  struct Case {
    const char* method;
    const char* text;
    // Part of the expected log line. The length it reports counts comma-separated fields, not
    // characters: "1,2,3" has length 3 and "1,2,3,4,5" has length 5, while exactly 4 are needed.
    const char* logged;
  } cases[] = {
      {"OnWebGLTouchStart", "1,2,3", "Invalid touch data format: 1,2,3 (length: 3)"},
      {"OnWebGLTouchStart", "1,2,3,4,5", "(length: 5)"},
      {"OnWebGLTouchStart", "", "(length: 1)"},
      {"OnWebGLTouchStart", "a,2,3,4", "Error parsing touch data: "},
      {"OnWebGLTouchStart", "1,nan,3,4", "Error parsing touch data: "},
      {"OnWebGLTouchStart", "1,2,3,99999999999999999999", "Error parsing touch data: "},
      {"OnWebGLTouchStart", "99999999999,2,3,4", "Error parsing touch data: "},
      {"OnWebGLTouchMove", "9,1,1,1", "Touch move received for unknown identifier: 9"},
      {"OnWebGLTouchEnd", "9,1,1,1", "Touch end received for unknown identifier: 9"},
      {"OnWebGLTouchCancel", "9,1,1,1", "Touch cancel received for unknown identifier: 9"},
  };
  for (const auto& c : cases) {
    // Several cases expect the same text, such as "Error parsing touch data: ", so an older line
    // must not be left to satisfy a later case.
    log.Clear();
    w.Send(c.method, c.text);
    Step();
    EXPECT_TRUE(log.Contains(c.logged)) << c.method << " " << c.text;
    // The world is shared by all cases. A move, end or cancel for the unknown id 9 must not create
    // a touch either.
    EXPECT_EQ(w.touch->TouchCount(), 0) << c.text;
  }
  EXPECT_EQ(w.clicksA + w.clicksB, 0);
}

// Forwarded touches press the buttons a mouse presses, whatever order their messages take.
TEST_F(BrowserTouch, ForwardedTouchesPressTheSameButtonsAMousePresses) {
  using M = std::pair<const char*, std::string>;
  const Vec2 a = w.A(), b = w.B(), off{640, 650};
  struct Case {
    const char* what;
    std::vector<std::vector<M>> frames;  // the messages of each frame
    // Exact clicks expected once the case is over. When id 4 starts on A, starts again on B and
    // ends there, the result is 0 and 1: the first press is dropped without a click. A move to B
    // sent after the end on A leaves it at 1 and 0.
    int clicksA, clicksB;
  } cases[] = {
      {"start, then end", {{{"OnWebGLTouchStart", TouchWorld::At(1, a)}}, {{"OnWebGLTouchEnd", TouchWorld::At(1, a)}}}, 1, 0},
      {"start and end in one frame", {{{"OnWebGLTouchStart", TouchWorld::At(1, a)}, {"OnWebGLTouchEnd", TouchWorld::At(1, a)}}}, 1, 0},
      {"start, move and end in one frame", {{{"OnWebGLTouchStart", TouchWorld::At(1, a)}, {"OnWebGLTouchMove", TouchWorld::At(1, a + Vec2{3, 0})}, {"OnWebGLTouchEnd", TouchWorld::At(1, a)}}}, 1, 0},
      {"two fingers, two buttons", {{{"OnWebGLTouchStart", TouchWorld::At(1, a)}, {"OnWebGLTouchStart", TouchWorld::At(2, b)}}, {{"OnWebGLTouchEnd", TouchWorld::At(2, b)}}, {{"OnWebGLTouchEnd", TouchWorld::At(1, a)}}}, 1, 1},
      {"the same id started twice", {{{"OnWebGLTouchStart", TouchWorld::At(4, a)}}, {{"OnWebGLTouchStart", TouchWorld::At(4, b)}}, {{"OnWebGLTouchEnd", TouchWorld::At(4, b)}}}, 0, 1},
      // The early end is refused; the touch lives until its own end.
      {"end before start", {{{"OnWebGLTouchEnd", TouchWorld::At(1, a)}, {"OnWebGLTouchStart", TouchWorld::At(1, a)}}, {}, {{"OnWebGLTouchEnd", TouchWorld::At(1, a)}}}, 1, 0},
      {"a move after the end, in its frame", {{{"OnWebGLTouchStart", TouchWorld::At(1, a)}}, {{"OnWebGLTouchEnd", TouchWorld::At(1, a)}, {"OnWebGLTouchMove", TouchWorld::At(1, b)}}, {}}, 1, 0},
      {"an end repeated", {{{"OnWebGLTouchStart", TouchWorld::At(1, a)}}, {{"OnWebGLTouchEnd", TouchWorld::At(1, a)}}, {{"OnWebGLTouchEnd", TouchWorld::At(1, a)}}}, 1, 0},
      {"dragged off the button", {{{"OnWebGLTouchStart", TouchWorld::At(1, a)}}, {{"OnWebGLTouchMove", TouchWorld::At(1, off)}}, {{"OnWebGLTouchEnd", TouchWorld::At(1, off)}}}, 0, 0},
      {"cancelled", {{{"OnWebGLTouchStart", TouchWorld::At(1, a)}}, {{"OnWebGLTouchCancel", TouchWorld::At(1, a)}}}, 0, 0},
      {"a malformed end between", {{{"OnWebGLTouchStart", TouchWorld::At(1, a)}}, {{"OnWebGLTouchEnd", "1,oops"}}, {{"OnWebGLTouchEnd", TouchWorld::At(1, a)}}}, 1, 0},
  };
  for (const auto& c : cases) {
    w.clicksA = w.clicksB = 0;
    for (const auto& frame : c.frames) {
      // The messages of one frame are queued in order and handed out together by the Step below.
      // An empty list is simply a frame without messages.
      for (const auto& [method, text] : frame) w.Send(method, text);
      Step();
    }
    // An ended touch is still listed in the frame of its end and leaves at the next one, so the
    // count below can reach 0 only after further frames.
    Step();
    Step();
    EXPECT_EQ(w.clicksA, c.clicksA) << c.what;
    EXPECT_EQ(w.clicksB, c.clicksB) << c.what;
    // Nothing stays pressed and no touch is left behind.
    EXPECT_FALSE(w.a->IsPressed()) << c.what;
    EXPECT_FALSE(w.b->IsPressed()) << c.what;
    EXPECT_EQ(w.touch->TouchCount(), 0) << c.what;
  }
  // The mouse of the device path does not reach the UI while the browser source is in.
  w.clicksA = w.clicksB = 0;
  auto& input = w.engine.Service<InputService>();
  input.QueueMouseButton(0, true, a);
  // Press and release get a frame each, as in the device-path check at the end of the next test,
  // where the same input does click.
  Step();
  input.QueueMouseButton(0, false, a);
  Step();
  Step();
  EXPECT_EQ(w.clicksA, 0);
}

// A touch ended this frame is seen by the UI in this frame and gone at the next; turning the
// component off hands the UI back to the device path, with the counters logged.
TEST_F(BrowserTouch, EndedTouchesLastTheirFrameAndDisablingRestoresTheDevicePath) {
  w.Send("OnWebGLTouchStart", TouchWorld::At(1, w.A()));
  Step();
  EXPECT_TRUE(w.a->IsPressed());
  w.Send("OnWebGLTouchEnd", TouchWorld::At(1, w.A()));
  Step();
  EXPECT_EQ(w.clicksA, 1);
  EXPECT_EQ(w.touch->TouchCount(), 1);
  EXPECT_EQ(w.touch->GetTouch(0).phase, TouchPhase::Ended);
  Step();
  EXPECT_EQ(w.touch->TouchCount(), 0);

  w.Send("OnWebGLTouchStart", TouchWorld::At(2, w.B()));
  Step();
  EXPECT_TRUE(w.b->IsPressed());
  // Disabling takes effect inside this call: the checks that follow run without another frame.
  w.touch->SetEnabled(false);
  EXPECT_FALSE(w.b->IsPressed()) << "the press was cancelled, not left hanging";
  // Two starts and one end were forwarded. The press that disabling broke off is not counted as a
  // cancel, since that counter follows the messages.
  EXPECT_TRUE(log.Contains("Touch events: Start=2, Move=0, End=1, Cancel=0"));
  EXPECT_EQ(w.module->InputOverride(), nullptr);
  EXPECT_TRUE(w.engine.Service<UiEventSystem>().deviceInput);
  EXPECT_TRUE(w.touch->Touches().empty());
  auto& input = w.engine.Service<InputService>();
  input.QueueMouseButton(0, true, w.A());
  Step();
  input.QueueMouseButton(0, false, w.A());
  Step();
  Step();
  // One click from the touch and one from the mouse, now that the device path is back. B stays at
  // 0 because its cancelled press never became a click.
  EXPECT_EQ(w.clicksA, 2);
  EXPECT_EQ(w.clicksB, 0);
}

}  // namespace
}  // namespace km::game
