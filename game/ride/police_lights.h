#pragma once
// The bike's lamps: a brake light that follows the brake (its glow switches at once, its
// light fades in and out), a headlight toggled with L, and, while the siren mode is on
// (G), flashing sequences on the warning lamps, the right then left signals, and the
// miscellaneous lamps. A lamp is an object with a mesh renderer and a light below it: lit,
// the renderer glows in its own colour and the light shines; dark, neither.
//
// `KestrelInstructions` is the key-help overlay drawn by the UI canvas over the ride; R
// loads the scene again.
#include <vector>

#include "engine/assets/registry.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"

namespace km::game {

class KestrelMotorcycleController;

class KestrelPoliceLights : public Component {
 public:
  KM_COMPONENT(KestrelPoliceLights)

  KestrelMotorcycleController* motorScript = nullptr;  // found at start on the same object
  Ref<Entity> headLight, brakeLight;
  std::vector<Ref<Entity>> lights, rightSignals, leftSignals, miscLights;
  bool headLightsOn = false;
  bool sirenOn = false;
  std::vector<Light*> lightSources, rightSignalsLightSources, leftSignalsLightSources,
      miscLightSources;
  Light* headLightLightSource = nullptr;

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;

  // Lights or darkens one lamp object (its renderer's glow and its light).
  static void SetLamp(Entity* lamp, bool lit);
  static bool LampLit(const Entity* lamp);

 private:
  Routine WarningFlash();
  Routine Signals();
  Routine Misc();
};

class KestrelInstructions : public Component {
 public:
  KM_COMPONENT(KestrelInstructions)
  static constexpr const char* kLines[4] = {
      "W, A, S, D for controls, CTRL for lean back, SPACE for rear wheel brake",
      "G for siren, and L for headlight",
      "Press ''C'' for change camera",
      "Press ''R'' for reset scene",
  };
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  Ref<Entity> overlay_;  // the canvas holding the four lines
};

}  // namespace km::game
