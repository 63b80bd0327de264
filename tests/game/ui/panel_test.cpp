/*
 * Drives the UI manager, the base panel and the button pulse by stepping the engine by hand and
 * reading scales, alphas and registration at chosen times. Panels are built from JSON layouts that
 * a test writes into its own asset folder, and ProbePanel reports its Init and ShowPanel calls
 * through a global pointer. Time checks sit just before and just after the 0.5 s fade, or allow a
 * small tolerance, because time moves in steps of 0.01 s. Tests that stop game time set the scale
 * back to 1 at their end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "game/ui/button_anime.h"
#include "tests/game/ui/panel_fixture.h"

namespace km::game {
namespace {

// Panels are created from a layout by type name, so a test cannot hand them its vector; they find
// it here. It is null outside a Panels test, hence the checks before each use.
std::vector<std::string>* gPanelCalls = nullptr;

// A panel that records its set-up and openings.
class ProbePanel : public BasePanel {
 public:
  KM_PANEL(ProbePanel)
  int inits = 0;
  void Init() override {
    ++inits;
    if (gPanelCalls) gPanelCalls->push_back("Init");
  }
  // The base call runs the opening, so an override that left it out would show a panel without
  // fading it in.
  void ShowPanel() override {
    BasePanel::ShowPanel();
    if (gPanelCalls) gPanelCalls->push_back("Show");
  }
};
// Lets the type name "ProbePanel" in the layout create this component.
KM_REGISTER_COMPONENT(ProbePanel);

// A root with the panel, a backdrop first child, the form with one button.
std::string ProbeLayout(bool popIn, bool portrait = false) {
  // `popIn` and `portrait` fill the two flags. The button is laid out at 0.9 and not 1, so a test
  // can tell a kept layout scale from a finished pop-in. Dim is there because set-up demands a
  // first child as well as the form.
  return std::string(R"({"name": "ProbePanel",
    "components": [
      {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      {"type": "ProbePanel", "fields": {"formTransForm": "ProbePanel/Form", "fadeTime": 0.5,
        "buttons": ["ProbePanel/Form/Go"], "OpenButtnAnime": )") +
         (popIn ? "true" : "false") + R"(, "IsPortrait": )" + (portrait ? "true" : "false") +
         R"(}}],
    "children": [
      {"name": "Dim", "components": [
        {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "Image", "fields": {"color": "#00000099"}}]},
      {"name": "Form", "components": [
        {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}],
       "children": [
        {"name": "Go", "transform": {"scale": [0.9, 0.9, 1]}, "components": [
          {"type": "UiRect", "fields": {"sizeDelta": [300, 120]}},
          {"type": "Image"}, {"type": "Button"}]}]}]})";
}

class Panels : public test::PanelTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because it creates the folder WriteLayout writes to.
    PanelTest::SetUp();
    gPanelCalls = &calls;
    WriteLayout("ProbePanel", ProbeLayout(false));
  }
  void TearDown() override {
    // `calls` is destroyed before the engine, which is a member of the base class. Clearing the
    // pointer keeps a panel that is still alive in the engine from writing to a dead vector.
    gPanelCalls = nullptr;
    PanelTest::TearDown();
  }
  UIManager& ui() { return UIManager::Instance(); }
  std::vector<std::string> calls;
};

// ShowPanel works on the new panel at once, while Init is left to the first frame. Code that opens
// a panel therefore cannot count on Init having run when ShowPanel returns.
TEST_F(Panels, ShowRunsShowBeforeInitAndInitOnce) {
  ProbePanel* p = ui().ShowPanel<ProbePanel>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"Show"})) << "Init waits for the start";
  engine.Frame(0.01);
  EXPECT_EQ(calls, (std::vector<std::string>{"Show", "Init"}));
  EXPECT_EQ(p->entity().Parent(), ui().canvasTrans());
  EXPECT_TRUE(ui().IsRegistered("ProbePanel"));
}

TEST_F(Panels, ShowTwiceReopensTheSameInstanceOnTop) {
  ProbePanel* p = ui().ShowPanel<ProbePanel>();
  Entity* other = engine.CreateEntity("Other", ui().canvasTrans());
  Run(0.5);
  // The panel holds index 0 and the other entity index 1. The second show swaps them, and the
  // child count of 2 at the end shows that no second panel was made.
  EXPECT_EQ(other->SiblingIndex(), 1);
  EXPECT_EQ(ui().ShowPanel<ProbePanel>(), p);
  EXPECT_EQ(p->entity().SiblingIndex(), 1) << "brought to the front";
  EXPECT_TRUE(log.Contains("显示"));
  EXPECT_FLOAT_EQ(p->panelCanvasGroup->alpha, 0) << "the opening runs again";
  Run(0.5);
  EXPECT_EQ(p->inits, 1);
  EXPECT_EQ(ui().canvasTrans()->ChildCount(), 2u);
}

TEST_F(Panels, GetMakesItHiddenAndAShowUsesIt) {
  ProbePanel* got = ui().GetPanel<ProbePanel>();
  ASSERT_NE(got, nullptr);
  // The hidden panel is inactive, so its start, and with it Init, does not come until a show
  // activates it.
  EXPECT_FALSE(got->entity().ActiveSelf());
  Run(0.1);
  EXPECT_EQ(got->inits, 0) << "Init waits for the first show";
  EXPECT_EQ(ui().GetPanel<ProbePanel>(), got);
  EXPECT_EQ(ui().ShowPanel<ProbePanel>(), got);
  EXPECT_TRUE(got->entity().ActiveSelf());
  engine.Frame(0.01);
  EXPECT_EQ(got->inits, 1);
}

// Hiding through the manager ends in destruction. A show during the closing returns the same
// instance but does not cancel it, so a caller can be given a panel that is about to go.
TEST_F(Panels, ManagerHideDestroysAfterTheClosingEvenIfShownMeanwhile) {
  for (bool showDuring : {false, true}) {
    ProbePanel* p = ui().ShowPanel<ProbePanel>();
    Run(0.4);
    // The reference turns false once the panel is destroyed, whereas the raw pointer could no
    // longer be used to find out.
    Ref<ProbePanel> ref(p);
    ui().HidePanel<ProbePanel>();
    Run(0.25);
    if (showDuring) {
      EXPECT_EQ(ui().ShowPanel<ProbePanel>(), p) << "the closing instance";
      EXPECT_EQ(ui().GetPanel<ProbePanel>(), p);
    }
    // 0.25 + 0.2 = 0.45 s is still inside the 0.5 s fade, and the next 0.07 s brings it to 0.52 s,
    // just past the end.
    Run(0.2);
    EXPECT_TRUE(ref) << "still closing at 0.45 s";
    Run(0.07);
    EXPECT_FALSE(ref) << "destroyed after the 0.5 s closing; show during: " << showDuring;
    EXPECT_FALSE(ui().IsRegistered("ProbePanel"));
    // The log is not cleared between rounds, so the expected count grows from 1 to 2.
    EXPECT_EQ(log.Count("删除面板"), showDuring ? 2 : 1);
  }
  ui().HidePanel<ProbePanel>();  // none registered: nothing happens
  EXPECT_EQ(log.Count("删除面板"), 2);
}

// Hiding on the panel itself ends in deactivation and the callback, not in destruction. The
// instance stays registered, so the next show reuses it and Init does not run again.
TEST_F(Panels, DirectHideKeepsThePanelRegistered) {
  ProbePanel* p = ui().ShowPanel<ProbePanel>();
  Run(0.4);
  int called = 0;
  p->HidePanel([&] { ++called; });
  Run(0.45);
  EXPECT_TRUE(p->entity().ActiveSelf());
  EXPECT_EQ(called, 0);
  Run(0.07);
  EXPECT_FALSE(p->entity().ActiveSelf());
  EXPECT_EQ(called, 1);
  EXPECT_EQ(ui().ShowPanel<ProbePanel>(), p);
  Run(0.1);
  EXPECT_EQ(p->inits, 1) << "no second Init";
  p->HidePanel(nullptr);  // an empty callback is fine
  Run(0.6);
  EXPECT_FALSE(p->entity().ActiveSelf());
  EXPECT_TRUE(ui().IsRegistered("ProbePanel"));
}

TEST_F(Panels, OpeningTimesOnRealTimeEvenWhenPaused) {
  Time::SetTimeScale(0);
  ProbePanel* p = ui().ShowPanel<ProbePanel>();
  Entity* form = &p->formTransForm->entity();
  auto scale = [&] { return form->transform().LocalScale().x; };
  // A negative value means no check at that time. The form swells to 1.5, dips to 0.8 and settles
  // at 1, while both alphas reach 1 at 0.3 s.
  struct Mark {
    double at;
    float scale, alpha;
  } marks[] = {{0.1, 1.5f, -1}, {0.22, 0.8f, -1}, {0.3, -1, 1}, {0.32, 1.0f, 1}};
  double t = 0;
  for (const auto& m : marks) {
    // Marks are absolute times, so only the gap since the previous one is run: 0.1, 0.12, 0.08 and
    // then 0.02 s.
    Run(m.at - t);
    t = m.at;
    if (m.scale >= 0) {
      EXPECT_NEAR(scale(), m.scale, 0.03f) << m.at;
    }
    if (m.alpha >= 0) {
      EXPECT_NEAR(p->canvasGroup->alpha, m.alpha, 0.02f) << m.at;
      EXPECT_NEAR(p->panelCanvasGroup->alpha, m.alpha, 0.02f) << m.at;
    }
  }
  Run(0.2);
  EXPECT_FLOAT_EQ(scale(), 1);
  EXPECT_FLOAT_EQ(p->canvasGroup->alpha, 1);
  Time::SetTimeScale(1);
}

TEST_F(Panels, ClosingTimesOnRealTime) {
  ProbePanel* p = ui().ShowPanel<ProbePanel>();
  // Lets the opening finish before game time stops, so the closing starts from full scale and
  // alpha.
  Run(0.5);
  Time::SetTimeScale(0);
  Entity* form = &p->formTransForm->entity();
  p->HidePanel(nullptr);
  EXPECT_FLOAT_EQ(p->canvasGroup->alpha, 1);
  // At 0.3 s of 0.5 s the fade is 0.6 through, which leaves 0.4 squared, 0.16, of the alpha. The
  // form's scale is already down to 0 while its slide to -1100 still runs.
  Run(0.3);
  EXPECT_NEAR(form->transform().LocalScale().x, 0, 0.01f);
  EXPECT_LT(form->transform().LocalPosition().y, -1000) << "out-quint: most of the way";
  EXPECT_NEAR(p->panelCanvasGroup->alpha, 0.16f, 0.01f) << "default out-quad: 1 - 0.4²";
  Run(0.21);
  EXPECT_NEAR(form->transform().LocalPosition().y, -1100, 0.5f);
  EXPECT_FLOAT_EQ(p->canvasGroup->alpha, 0);
  EXPECT_FLOAT_EQ(p->panelCanvasGroup->alpha, 0);
  EXPECT_FALSE(p->entity().ActiveSelf());
  Time::SetTimeScale(1);
}

TEST_F(Panels, ButtonPopInOnGameTimeThenPulses) {
  // Replaces the layout from SetUp. WriteLayout also clears the resource cache, so the next show
  // reads the new text.
  WriteLayout("ProbePanel", ProbeLayout(true));
  Time::SetTimeScale(0);
  ProbePanel* p = ui().ShowPanel<ProbePanel>();
  Entity* go = p->buttons[0].Get();
  Run(1.0);
  EXPECT_FLOAT_EQ(go->transform().LocalScale().x, 0) << "does not grow while time stands";
  Time::SetTimeScale(1);
  // The growth is caught at 0.3 s of game time, before the pulse is added, and again at 0.55 s,
  // after it.
  Run(0.3);
  float mid = go->transform().LocalScale().x;
  EXPECT_GT(mid, 0.1f);
  EXPECT_EQ(go->GetComponent<ButtonAnime>(), nullptr);
  Run(0.25);
  ASSERT_NE(go->GetComponent<ButtonAnime>(), nullptr) << "the pulse joins when grown";
  Run(0.1);
  // The pulse takes its base from the scale it finds when it starts, so it must join after the
  // growth. The base is 1 and not the laid-out 0.9, because the pop-in ends at full size.
  EXPECT_FLOAT_EQ(go->GetComponent<ButtonAnime>()->BaseScale.x, 1);
}

TEST_F(Panels, WithoutPopInButtonsKeepTheirScale) {
  ProbePanel* p = ui().ShowPanel<ProbePanel>();
  Run(0.6);
  Entity* go = p->buttons[0].Get();
  EXPECT_FLOAT_EQ(go->transform().LocalScale().x, 0.9f);
  EXPECT_EQ(go->GetComponent<ButtonAnime>(), nullptr);
}

TEST_F(Panels, SafeAreaInsetOfTheForm) {
  // In landscape a size of 60 moves the left edge by 60 and the right by -60, so the form loses
  // 120 of its width. In portrait only offsetMax.y changes, to 60. The size is kept in `width` or
  // `hight` to match.
  struct Case {
    bool portrait;
    int safeSize;
    Vec2 offsetMin, offsetMax;
  } cases[] = {
      {false, 60, {60, 0}, {-60, 0}}, {true, 60, {0, 0}, {0, 60}}, {false, 0, {0, 0}, {0, 0}}};
  for (const auto& c : cases) {
    WriteLayout("ProbePanel", ProbeLayout(false, c.portrait));
    ProbePanel* p = ui().ShowPanel<ProbePanel>();
    // Answering empties the channel, so a count of 1 in each round means one request per panel
    // created.
    ASSERT_EQ(channel.size(), 1u) << "asked once, at creation";
    AnswerChannel(c.safeSize);
    EXPECT_EQ(p->formTransForm->OffsetMin(), c.offsetMin);
    EXPECT_EQ(p->formTransForm->OffsetMax(), c.offsetMax);
    EXPECT_EQ(c.portrait ? p->hight : p->width, c.safeSize);
    ui().HidePanel<ProbePanel>();
    // 0.6 s outlasts the closing, so the panel is destroyed and the next round builds a new one
    // from the rewritten layout.
    Run(0.6);
  }
  // The request is made at creation and answered only after the panel is destroyed, so its
  // callback must cope with a panel that no longer exists.
  ui().ShowPanel<ProbePanel>();
  ui().HidePanel<ProbePanel>();
  Run(0.6);
  AnswerChannel(90);  // the panel has gone: nothing happens
  EXPECT_FALSE(ui().IsRegistered("ProbePanel"));
}

TEST_F(Panels, MissingOrIncompleteLayoutsRegisterNothing) {
  EXPECT_EQ(ui().ShowPanel("NoSuchPanel"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "UI/NoSuchPanel"));
  EXPECT_EQ(ui().GetPanel("NoSuchPanel"), nullptr);
  EXPECT_FALSE(ui().IsRegistered("NoSuchPanel"));

  // The root has its component but neither a form nor a first child. Both gaps are reported in one
  // attempt, and the half-built entity is gone from the canvas by the time the call returns.
  WriteLayout("ProbePanel", R"({"name": "ProbePanel", "components": [
      {"type": "UiRect"}, {"type": "ProbePanel"}]})");
  EXPECT_EQ(ui().ShowPanel<ProbePanel>(), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "UI/ProbePanel: missing child 'formTransForm'"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "UI/ProbePanel: missing child 'the first child"));
  EXPECT_FALSE(ui().IsRegistered("ProbePanel"));
  EXPECT_EQ(ui().canvasTrans()->ChildCount(), 0u) << "nothing left behind";

  WriteLayout("ProbePanel", R"({"name": "ProbePanel", "components": [{"type": "UiRect"}]})");
  EXPECT_EQ(ui().GetPanel<ProbePanel>(), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "UI/ProbePanel: the root has no ProbePanel component"));
}

TEST_F(Panels, ButtonPulseAndPressOnRealTime) {
  // The pulse runs between 1 and laidOutScale * Rate, not around the laid-out scale. For 0.8 and
  // 1.15 the far end is 0.92, so that button shrinks from 1 to 0.92 and passes 0.96 halfway.
  struct Case {
    float laidOutScale, Rate, btnTime;
  } cases[] = {{1, 1.15f, 0.25f}, {0.8f, 1.15f, 0.25f}, {1, 1.3f, 0.5f}};
  Time::SetTimeScale(0);  // the pulse plays while the game is paused
  for (const auto& c : cases) {
    Entity* b = engine.CreateEntity("Pulse", ui().canvasTrans());
    auto* r = b->AddComponent<UiRect>();
    r->sizeDelta = {200, 100};
    b->AddComponent<Image>();
    b->transform().SetLocalScale({c.laidOutScale, c.laidOutScale, 1});
    auto* anime = b->AddComponent<ButtonAnime>();
    anime->Rate = c.Rate;
    anime->btnTime = c.btnTime;
    // The frame is this short so that the pulse starts with almost none of its time used up; the
    // half and full marks below are counted from here.
    engine.Frame(0.001);  // starts: BaseScale is the laid-out scale, the pulse from 1
    const std::string at = std::to_string(c.laidOutScale) + " " + std::to_string(c.Rate);
    EXPECT_FLOAT_EQ(anime->BaseScale.x, c.laidOutScale) << at;
    float top = c.laidOutScale * c.Rate;
    auto scale = [&] { return b->transform().LocalScale().x; };
    Run(c.btnTime / 2);
    EXPECT_NEAR(scale(), (1 + top) / 2, 0.01f) << "linear, halfway; " << at;
    Run(c.btnTime / 2);
    EXPECT_NEAR(scale(), top, 0.01f) << at;
    Run(c.btnTime);
    EXPECT_NEAR(scale(), 1, 0.01f) << "and back to 1; " << at;

    // Brings the rectangle up to date before its centre is used as the press point.
    UiSystem::Get().LayoutAll();
    Vec2 p = r->ScreenCenter();
    UiEventSystem::Get().PointerDown(0, p);
    engine.Frame(0.001);
    Run(c.btnTime);
    EXPECT_NEAR(scale(), c.laidOutScale, 0.01f) << "a press settles on the base scale; " << at;
    Run(c.btnTime);
    EXPECT_NEAR(scale(), c.laidOutScale, 0.01f) << "and stays while held; " << at;
    // The release comes before the button is destroyed because a held button pauses every pulse,
    // and the next case needs its own to run.
    UiEventSystem::Get().PointerUp(0, p);
    engine.Frame(0.001);
    Destroy(b);
    engine.Frame(0.001);
  }
  Time::SetTimeScale(1);
}

TEST_F(Panels, ButtonPulsesShareOnePause) {
  Entity* canvas = ui().canvasTrans();
  std::vector<Entity*> buttons;
  for (int i = 0; i < 2; ++i) {
    Entity* b = engine.CreateEntity(i == 0 ? "B0" : "B1", canvas);
    auto* r = b->AddComponent<UiRect>();
    // The centres lie at -200 and 200 and each button is 200 wide, so the two do not overlap and a
    // press reaches only the first.
    r->anchoredPosition = {float(i * 400 - 200), 0};
    r->sizeDelta = {200, 100};
    b->AddComponent<Image>();
    b->AddComponent<ButtonAnime>();
    buttons.push_back(b);
  }
  Run(0.1);
  auto scales = [&] {
    return std::vector<float>{buttons[0]->transform().LocalScale().x,
                              buttons[1]->transform().LocalScale().x};
  };
  auto before = scales();
  Run(0.05);
  EXPECT_NE(scales(), before) << "pulsing";

  UiSystem::Get().LayoutAll();
  Vec2 p = buttons[0]->GetComponent<UiRect>()->ScreenCenter();
  UiEventSystem::Get().PointerDown(0, p);
  engine.Frame(0.01);
  // 0.3 s is longer than the pressed button needs to settle, so any later change in `held` could
  // only come from a pulse still running.
  Run(0.3);  // the pressed button settles back to its scale; the other is frozen
  auto held = scales();
  Run(0.2);
  // Compared exactly and without a tolerance: a paused pulse must not move at all, even on the
  // button that is not pressed.
  EXPECT_EQ(scales(), held) << "every pulse paused while a button is held";
  EXPECT_NEAR(held[0], 1, 0.01f);
  UiEventSystem::Get().PointerUp(0, p);
  engine.Frame(0.01);
  Run(0.1);
  EXPECT_NE(scales(), held) << "all pulses resume on release";
}

}  // namespace
}  // namespace km::game
