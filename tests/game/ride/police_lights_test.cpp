// The bike's lamps: the brake light following the brake, the headlight key, the siren's
// flashing cycles and their timing; the key-help overlay's lines.
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/text.h"
#include "game/ride/police_lights.h"
#include "tests/game/ride/ride_fixture.h"

namespace km::game::testing {
namespace {

// Builds small lamps by hand and reads back what KestrelPoliceLights does to them: MakeLamp gives
// a coloured mesh a child point light at intensity 0, so a glow seen later comes from the
// component. Tests look at each lamp twice, through LampLit for the mesh and through the child
// Light. The siren test steps a bare engine at 100 frames a second, while the RideLamps tests hang
// the component on the bike of Level1 at 60. The last test leaves the lamps aside and checks the
// key help's text and its place on the screen.
Entity* MakeLamp(Engine& engine, const char* name, Entity* parent, Color colour) {
  Entity* lamp = engine.CreateEntity(name, parent);
  auto* r = lamp->AddComponent<MeshRenderer>();
  r->color = colour;
  Entity* glow = engine.CreateEntity("Light", lamp);
  auto* l = glow->AddComponent<Light>();
  l->type = "point";
  l->intensity = 0;
  return lamp;
}

TEST(PoliceLights, SirenOffChangesNoLampAndAWarningCycleOfThreeLampsLasts2Point2Seconds) {
  Engine engine;
  engine.Service<InputService>().Attach(engine);
  Entity* bike = engine.CreateEntity("Bike");
  auto* lamps = bike->AddComponent<KestrelPoliceLights>();
  Entity* w[3];
  for (int i = 0; i < 3; ++i) {
    w[i] = MakeLamp(engine, "Warn", bike, Color{1, 0, 0, 1});
    lamps->lights.push_back(Ref<Entity>(w[i]));
  }
  lamps->rightSignals.push_back(Ref<Entity>(MakeLamp(engine, "R", bike, Color{1, 0.6f, 0, 1})));
  const double dt = 1.0 / 100;
  double t = 0;
  // The clock moves after the frame, so t is the time at the end of the frame just run. Switching
  // on and flashes are both read from it, and their differences are good to one frame, 0.01 s.
  auto frame = [&] { engine.Frame(dt); t += dt; };
  for (int i = 0; i < 300; ++i) {
    frame();
    for (Entity* e : w) ASSERT_FALSE(KestrelPoliceLights::LampLit(e)) << "siren off, t " << t;
    ASSERT_FALSE(KestrelPoliceLights::LampLit(lamps->rightSignals[0].Get()));
  }
  lamps->sirenOn = true;
  const double on = t;
  // When each warning lamp is first lit (relative to the siren switching on), two cycles.
  std::vector<std::pair<int, double>> firstLit;
  // Holds last frame's state of each lamp, so that only the change from dark to lit is recorded
  // and a flash lasting several frames counts once.
  bool was[3] = {};
  bool signalLit = false;
  for (int i = 0; i < 520; ++i) {
    frame();
    for (int k = 0; k < 3; ++k) {
      bool lit = KestrelPoliceLights::LampLit(w[k]);
      if (lit && !was[k]) firstLit.push_back({k, t - on});
      was[k] = lit;
      if (lit) EXPECT_TRUE(w[k]->GetComponentInChildren<Light>(true)->Enabled());
    }
    signalLit |= KestrelPoliceLights::LampLit(lamps->rightSignals[0].Get());
  }
  EXPECT_TRUE(signalLit) << "the signals flash while the siren is on";
  // Each lamp is lit four times per cycle; the first of each run of four.
  std::vector<std::pair<int, double>> starts;
  // Entries 0, 4, 8 and 12 are the first flashes of lamps 0, 1 and 2 and then of lamp 0 in the
  // next cycle. The step must match the number of flashes per lamp, or the starts land on the
  // wrong lamps.
  for (size_t i = 0; i < firstLit.size(); i += 4) starts.push_back(firstLit[i]);
  // Four starts need at least 13 recorded flashes; stopping here keeps the indexing below within
  // the vector.
  ASSERT_GE(starts.size(), 4u);
  // The warning routine's wait ran from before the siren came on, so the first cycle starts
  // within the second after; the next cycles follow 2.2 s apart, lamps 0.4 s apart.
  EXPECT_EQ(starts[0].first, 0);
  EXPECT_EQ(starts[1].first, 1);
  EXPECT_NEAR(starts[1].second - starts[0].second, 0.4, 0.02);
  EXPECT_NEAR(starts[2].second - starts[1].second, 0.4, 0.02);
  EXPECT_EQ(starts[3].first, 0);
  // Three lamps at 0.4 s take 1.2 s of the cycle, which leaves 1.0 s before lamp 0 starts again.
  EXPECT_NEAR(starts[3].second - starts[0].second, 2.2, 0.03);
}

class RideLamps : public RideTest {
 protected:
  void SetUp() override {
    // Input is attached before the level loads, so that key events are taken in ahead of the
    // ride's own work in a frame.
    engine.Service<InputService>().Attach(engine);
    ASSERT_NE(Load("Level1"), nullptr);
    Entity* b = &bike->entity();
    lamps = b->AddComponent<KestrelPoliceLights>();
    lamps->brakeLight = Ref<Entity>(MakeLamp(engine, "BrakeLamp", b, Color{1, 0, 0, 1}));
    lamps->headLight = Ref<Entity>(MakeLamp(engine, "HeadLamp", b, Color{1, 1, 0.9f, 1}));
    // Runs one frame with the component and both lamps in place before a test reads them.
    Frame();
  }
  Light* BrakeLight() { return lamps->brakeLight.Get()->GetComponentInChildren<Light>(true); }
  KestrelPoliceLights* lamps;
};

TEST_F(RideLamps, TheBrakeLightGlowsAtOnceAndItsLightFadesInAndOut) {
  Commands().motorInput = 1;
  Frames(180);
  // Three seconds of throttle must have brought the bike to speed; otherwise the braking below
  // would prove nothing.
  ASSERT_GT(bike->Speed, 30);
  Commands().motorInput = -1;
  Frames(1);
  ASSERT_TRUE(bike->brakingNow);
  EXPECT_TRUE(KestrelPoliceLights::LampLit(lamps->brakeLight.Get())) << "the glow switches at once";
  EXPECT_LT(BrakeLight()->intensity, 0.3f) << "the light fades in";
  Frames(29);  // half a second of braking
  EXPECT_GT(BrakeLight()->intensity, 0.99f);
  Commands().motorInput = 0;
  Frames(1);
  EXPECT_FALSE(KestrelPoliceLights::LampLit(lamps->brakeLight.Get()));
  // The mesh is already dark here while its light still shines: the light has to fade from its
  // last intensity and must not be cut off together with the glow.
  EXPECT_GT(BrakeLight()->intensity, 0.7f);
  Frames(30);
  EXPECT_LT(BrakeLight()->intensity, 0.01f);
}

TEST_F(RideLamps, LTogglesTheHeadlightAndItsLight) {
  Entity* head = lamps->headLight.Get();
  EXPECT_FALSE(KestrelPoliceLights::LampLit(head));
  EXPECT_FALSE(head->GetComponentInChildren<Light>(true)->Enabled());
  InputService& in = engine.Service<InputService>();
  in.QueueKey(Key::L, true);
  Frame();
  // The release gets a frame of its own. It shows that letting go does not toggle again, and it
  // makes the next L a new press instead of a key still held.
  in.QueueKey(Key::L, false);
  Frame();
  EXPECT_TRUE(lamps->headLightsOn);
  EXPECT_TRUE(KestrelPoliceLights::LampLit(head));
  EXPECT_TRUE(head->GetComponentInChildren<Light>(true)->Enabled());
  in.QueueKey(Key::L, true);
  Frame();
  EXPECT_FALSE(lamps->headLightsOn);
  EXPECT_FALSE(head->GetComponentInChildren<Light>(true)->Enabled());
}

TEST_F(RideLamps, TheKeyHelpShowsItsFourLinesOverTheRide) {
  bike->entity().AddComponent<KestrelInstructions>();
  Frame();
  Entity* help = engine.Find("KeyHelp", false);
  ASSERT_NE(help, nullptr);
  auto* text = help->GetComponentInChildren<Text>();
  ASSERT_NE(text, nullptr);
  for (const char* line : KestrelInstructions::kLines)
    EXPECT_NE(text->text.find(line), std::string::npos) << line;
  // The loop above compares the overlay with the component's own table, so this literal pins one
  // line's wording, doubled quotes included.
  EXPECT_NE(text->text.find("Press ''C'' for change camera"), std::string::npos);
  // Clear of the minimap in the top left corner, at a wide and a narrow window.
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}}) {
    // The UI and the renderer each keep a screen size. Both are set, since the key help is laid
    // out by one and the minimap's viewport belongs to the other.
    engine.Service<UiSystem>().SetScreenSize(w, h);
    engine.Service<Renderer>().SetScreenSize(w, h);
    Frames(2);
    UiRect* area = help->Find("Lines")->GetComponent<UiRect>();
    Camera* map = engine.Find("MapCam")->GetComponent<Camera>();
    // The viewport is a fraction of the window, scaled here to pixels. Screen y grows upwards, so
    // p0 is the minimap's lower left corner and a smaller y lies below it.
    const Vec2 p0{map->viewportPosition.x * w, map->viewportPosition.y * h};
    const Vec2 size{map->viewportSize.x * w, map->viewportSize.y * h};
    // With an empty viewport all the sample points would fall on one spot and the overlap check
    // would say little.
    ASSERT_GT(size.x, 50) << "the minimap is on screen";
    // Samples an 11 by 11 grid in tenths of the minimap's size; 0 and 10 put points on its edges
    // too.
    for (int i = 0; i <= 10; ++i)
      for (int j = 0; j <= 10; ++j) {
        const Vec2 p{p0.x + size.x * i / 10, p0.y + size.y * j / 10};
        ASSERT_FALSE(area->ContainsScreenPoint(p)) << w << "x" << h << " at " << p.x << "," << p.y;
      }
    const Vec2 c = area->ScreenCenter();
    EXPECT_TRUE(c.x > 0 && c.x < w && c.y > 0 && c.y < h) << "the key help is on screen";
    EXPECT_LT(c.y, p0.y) << "below the minimap";
  }
}

}  // namespace
}  // namespace km::game::testing
