#include "engine/render/demo_scene.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/scenario.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"

namespace km {

namespace {
MeshRenderer* Box(Engine& e, const char* name, Vec3 pos, Vec3 scale, Color c, float yaw = 0) {
  Entity* ent = e.CreateEntity(name);
  ent->transform().SetPosition(pos);
  ent->transform().SetLocalScale(scale);
  ent->transform().SetEulerAngles({0, yaw, 0});
  auto* r = ent->AddComponent<MeshRenderer>();
  r->color = c;
  return r;
}
}  // namespace

void BuildDemoScene(Engine& e, const DemoSceneOptions& o) {
  // The seed is fixed so that the layout repeats between runs. The draws share one sequence, so
  // adding or removing one shifts the boxes after it.
  Random rng(7);
  Entity* settings = e.CreateEntity("Render Settings");
  settings->AddComponent<RenderSettings>();

  Entity* sun = e.CreateEntity("Sun");
  sun->transform().SetEulerAngles({45, 30, 0});
  auto* l = sun->AddComponent<Light>();
  l->type = "directional";
  l->color = {1.0f, 0.95f, 0.86f, 1};
  l->intensity = 1.6f;
  l->shadows = o.shadows;

  // Ground and road.
  // In tiles, as level meshes come: each lamp then lights only the tiles it reaches.
  for (int tx = -4; tx < 4; ++tx)
    for (int tz = -1; tz < 9; ++tz) {
      // Centres sit half a tile in: tx = -4 gives -175, so the tiles cover x from -200 to 200 and
      // z from -50 to 450.
      float cx = float(tx) * 50 + 25, cz = float(tz) * 50 + 25;
      MeshRenderer* g = Box(e, "Ground", {cx, -0.5f, cz}, {50, 1, 50}, {0.42f, 0.55f, 0.30f, 1});
      g->smoothness = 0.05f;
      g->castShadows = false;  // flat ground shadows nothing: keep it out of the shadow map
    }
  for (int tz = -1; tz < 19; ++tz) {
    // Heights are stacked to keep surfaces from coinciding: the ground's top is at 0, the road's
    // at 0.03, and the stripes reach 0.05.
    MeshRenderer* r =
        Box(e, "Road", {0, 0.01f, float(tz) * 25 + 12.5f}, {9, 0.04f, 25}, {0.23f, 0.23f, 0.25f, 1});
    r->smoothness = 0.25f;
    r->castShadows = false;
  }
  for (int i = 0; i < 40; ++i)
    Box(e, "Stripe", {0, 0.04f, float(i) * 12}, {0.25f, 0.02f, 4}, {0.92f, 0.88f, 0.70f, 1})
        ->castShadows = false;

  // Crates, barriers and houses along the road.
  const Color palette[] = {{0.80f, 0.36f, 0.20f, 1}, {0.86f, 0.70f, 0.38f, 1},
                           {0.55f, 0.60f, 0.66f, 1}, {0.92f, 0.90f, 0.86f, 1},
                           {0.30f, 0.45f, 0.70f, 1}, {0.75f, 0.22f, 0.22f, 1}};
  for (int i = 0; i < o.boxes; ++i) {
    // Even boxes go left and odd ones right, and i / 2 gives each pair the same stretch of road:
    // boxes 6 and 7 both start from z = 9.6 before their own jitter. A count of zero or less adds
    // none.
    float side = (i % 2) ? 1.f : -1.f;
    float z = float(i / 2) * 3.2f + rng.Range(-1.0f, 1.0f);
    int kind = i % 5;
    Vec3 scale, pos;
    if (kind == 0) {  // house
      scale = {rng.Range(4.f, 7.f), rng.Range(3.f, 8.f), rng.Range(4.f, 7.f)};
      pos = {side * rng.Range(14.f, 30.f), scale.y / 2, z};
    } else if (kind == 1) {  // barrier
      scale = {0.4f, 0.9f, 2.6f};
      // The road's edge is at 4.5. Turned by the full 25 degrees, a barrier reaches about 0.73
      // towards it from 5.3, so it still stays off the road.
      pos = {side * 5.3f, 0.45f, z};
    } else {  // crates
      float s = rng.Range(0.8f, 1.6f);
      scale = {s, s, s};
      pos = {side * rng.Range(6.5f, 12.f), s / 2, z};
    }
    // The 6 is the palette's length and has to change with it.
    Box(e, "Box", pos, scale, palette[rng.Range(0, 6)], rng.Range(-25.f, 25.f))->smoothness =
        kind == 1 ? 0.6f : 0.2f;
  }

  // Lamp posts: a pole, a glowing head and a point light.
  for (int i = 0; i < o.lamps; ++i) {
    float side = (i % 2) ? 1.f : -1.f;
    float z = 10.f + float(i) * 14.f;
    Box(e, "Pole", {side * 5.8f, 2.2f, z}, {0.15f, 4.4f, 0.15f}, {0.25f, 0.25f, 0.28f, 1});
    Entity* head = e.CreateEntity("Lamp");
    // The head hangs half a unit nearer the road than its pole. The light sits on the same entity,
    // so moving the head moves both.
    head->transform().SetPosition({side * 5.3f, 4.4f, z});
    head->transform().SetLocalScale({0.5f, 0.25f, 0.5f});
    auto* hr = head->AddComponent<MeshRenderer>();
    hr->primitive = "sphere";
    // Has to follow the change of primitive, so that the mesh is built from the new name.
    hr->RebuildMesh();
    hr->color = {1, 0.9f, 0.6f, 1};
    hr->emission = {1.0f, 0.8f, 0.45f, 1};
    auto* pl = head->AddComponent<Light>();
    pl->type = "point";
    pl->color = {1, 0.82f, 0.55f, 1};
    pl->intensity = 1.5f;
    pl->range = 9;
  }

  // A bike-sized stand-in on the road.
  Box(e, "Bike", {0.8f, 0.7f, 9}, {0.5f, 0.8f, 1.8f}, {0.85f, 0.12f, 0.10f, 1})->smoothness = 0.8f;
  for (float dz : {-0.75f, 0.75f}) {
    Entity* w = e.CreateEntity("Wheel");
    w->transform().SetPosition({0.8f, 0.35f, 9 + dz});
    // Lays the cylinder on its side, so the 0.08 scale becomes the wheel's width across the road.
    // The centre height of 0.35 is half the 0.7 diameter.
    w->transform().SetEulerAngles({0, 0, 90});
    w->transform().SetLocalScale({0.7f, 0.08f, 0.7f});
    auto* wr = w->AddComponent<MeshRenderer>();
    wr->primitive = "cylinder";
    wr->RebuildMesh();
    wr->color = {0.08f, 0.08f, 0.09f, 1};
  }

  Entity* cam = e.CreateEntity("Main Camera");
  // This tag makes Camera::Main pick this camera regardless of depth.
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({2.5f, 3.2f, 2});
  cam->transform().LookAt({0, 1.0f, 16});
  auto* c = cam->AddComponent<Camera>();
  c->fieldOfView = 60;
  // Far enough for the whole ground: its furthest corner is about 490 units from the camera.
  c->farClip = 600;
}

namespace {
const ScenarioRegistrar kDemoScene{
    "demo-scene", "demo-scene [BOXES] [no-shadows]",
    [](ScenarioContext& ctx, const std::vector<std::string>& args) {
      ScenarioContext::Arity(args, 0, 2, "demo-scene [BOXES] [no-shadows]");
      DemoSceneOptions o;
      if (!args.empty()) o.boxes = int(ScenarioContext::Integer(args[0], "boxes"));
      // Arguments go by position, so shadows can be turned off only after a box count, as in
      // "demo-scene 200 no-shadows". Any other second word leaves them on.
      if (args.size() > 1) o.shadows = args[1] != "no-shadows";
      BuildDemoScene(ctx.engine(), o);
    }};
}  // namespace

}  // namespace km
