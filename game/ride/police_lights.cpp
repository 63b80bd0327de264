#include "game/ride/police_lights.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/ride/motorcycle_controller.h"

namespace km::game {

KM_REGISTER_COMPONENT(KestrelPoliceLights);
KM_REGISTER_COMPONENT(KestrelInstructions);

void KestrelPoliceLights::VisitFields(FieldVisitor& v) {
  v.Field("headLight", headLight);
  v.Field("brakeLight", brakeLight);
  v.Field("lights", lights);
  v.Field("rightSignals", rightSignals);
  v.Field("leftSignals", leftSignals);
  v.Field("miscLights", miscLights);
  v.Field("headLightsOn", headLightsOn);
  v.Field("sirenOn", sirenOn);
}

namespace {
Light* FirstLight(Entity* e) { return e ? e->GetComponentInChildren<Light>(true) : nullptr; }
}  // namespace

void KestrelPoliceLights::SetLamp(Entity* lamp, bool lit) {
  if (!lamp) return;
  if (auto* r = lamp->GetComponent<MeshRenderer>())
    r->emission = lit ? Color{r->color.r, r->color.g, r->color.b, 1} : Color::Black();
  if (Light* l = FirstLight(lamp)) l->SetEnabled(lit);
}

bool KestrelPoliceLights::LampLit(const Entity* lamp) {
  auto* r = lamp ? lamp->GetComponent<MeshRenderer>() : nullptr;
  return r && r->emission != Color::Black();
}

void KestrelPoliceLights::OnStart() {
  // On the bike, or on a lamp kit placed below it.
  motorScript = GetComponent<KestrelMotorcycleController>();
  if (!motorScript) motorScript = entity().GetComponentInParent<KestrelMotorcycleController>();
  auto fill = [this](const char* group, std::vector<Ref<Entity>>& lamps, std::vector<Light*>& out) {
    out.assign(lamps.size(), nullptr);
    for (size_t i = 0; i < lamps.size(); ++i) {
      Entity* lamp = lamps[i].Get();
      out[i] = FirstLight(lamp);
      if (!lamp || !lamp->GetComponent<MeshRenderer>() || !out[i])
        Log::Error(fmt::format("{}: lamp {} of {} needs a renderer and a light; it stays dark",
                               entity().Name(), i, group));
    }
  };
  headLightLightSource = FirstLight(headLight.Get());
  fill("lights", lights, lightSources);
  fill("rightSignals", rightSignals, rightSignalsLightSources);
  fill("leftSignals", leftSignals, leftSignalsLightSources);
  fill("miscLights", miscLights, miscLightSources);
  SetLamp(headLight.Get(), headLightsOn);
  StartRoutine(WarningFlash());
  StartRoutine(Signals());
  StartRoutine(Misc());
}

void KestrelPoliceLights::OnUpdate() {
  if (motorScript)
    if (Entity* lamp = brakeLight.Get()) {
      const bool b = motorScript->brakingNow;
      if (auto* r = lamp->GetComponent<MeshRenderer>())
        r->emission = b ? Color{r->color.r, r->color.g, r->color.b, 1} : Color::Black();
      if (Light* l = FirstLight(lamp)) {
        float t = std::clamp(float(engine().time().deltaTime) * 10, 0.f, 1.f);
        l->intensity += ((b ? 1.f : 0.f) - l->intensity) * t;
      }
    }
  InputService* in = engine().GetService<InputService>();
  if (!in) return;
  if (in->GetKeyDown(Key::L)) {
    headLightsOn = !headLightsOn;
    SetLamp(headLight.Get(), headLightsOn);
  }
  if (in->GetKeyDown(Key::G)) sirenOn = !sirenOn;
}

// A lamp's flash is written out in each routine rather than awaited as a routine of its
// own: a child routine takes its frame from the heap, once per lamp per cycle.
#define KM_FLASH_LAMP(lamp)                 \
  for (int flash = 0; flash < 4; ++flash) { \
    SetLamp(lamp, true);                    \
    co_await Seconds(0.05);                 \
    SetLamp(lamp, false);                   \
    co_await Seconds(0.05);                 \
  }

// Each routine runs for the component's life: a cycle, then the next cycle at once.
Routine KestrelPoliceLights::WarningFlash() {
  while (true) {
    co_await Seconds(1);
    if (!sirenOn) continue;
    for (size_t i = 0; i < lights.size(); ++i) KM_FLASH_LAMP(lights[i].Get());
  }
}

Routine KestrelPoliceLights::Signals() {
  while (true) {
    co_await EndOfFrame();
    if (!sirenOn) continue;
    for (size_t i = 0; i < rightSignals.size(); ++i) KM_FLASH_LAMP(rightSignals[i].Get());
    for (size_t i = 0; i < leftSignals.size(); ++i) KM_FLASH_LAMP(leftSignals[i].Get());
  }
}

Routine KestrelPoliceLights::Misc() {
  while (true) {
    co_await EndOfFrame();
    if (!sirenOn) continue;
    for (size_t i = 0; i < miscLights.size(); ++i) KM_FLASH_LAMP(miscLights[i].Get());
  }
}

#undef KM_FLASH_LAMP

// ---- key help

void KestrelInstructions::OnStart() {
  Entity* root = engine().CreateEntity("KeyHelp", &entity());
  auto* canvas = root->AddComponent<Canvas>();
  canvas->sortOrder = 900;  // over the ride's display
  // Under the minimap's corner (the map fills the top left down to about 410 units at the
  // 1920 x 1080 reference), on a dark backing so the lines read over a bright sky.
  Entity* area = engine().CreateEntity("Lines", root);
  auto* r = area->AddComponent<UiRect>();
  r->anchorMin = r->anchorMax = {0, 1};
  r->pivot = {0, 1};
  r->anchoredPosition = {29, -440};
  r->sizeDelta = {760, 136};
  auto* backing = area->AddComponent<Image>();
  backing->color = Color{0, 0, 0, 0.45f};
  backing->raycastTarget = false;  // never takes a finger from the display's buttons
  Entity* lines = engine().CreateEntity("Text", area);
  auto* lr = lines->AddComponent<UiRect>();
  lr->anchorMin = {0, 0};
  lr->anchorMax = {1, 1};
  lr->sizeDelta = {-32, -20};  // 16 x 10 of padding
  auto* text = lines->AddComponent<Text>();
  text->text = fmt::format("{}\n{}\n{}\n{}", kLines[0], kLines[1], kLines[2], kLines[3]);
  text->fontSize = 22;
  text->alignment = TextAlign::UpperLeft;
  text->color = Color::White();
  text->raycastTarget = false;
  overlay_ = Ref<Entity>(root);
}

void KestrelInstructions::OnUpdate() {
  InputService* in = engine().GetService<InputService>();
  if (in && in->GetKeyDown(Key::R)) engine().LoadScene(engine().ActiveScene().BuildIndex());
}

void KestrelInstructions::OnDestroy() {}

}  // namespace km::game
