/*
 * Creates a child disc for the object and re-poses it after each frame's updates. `size` and
 * `height` are read each time, so changes to them show at once, while `color` is read only when
 * the dot is created.
 */
#include "game/ride/minimap_marker.h"

#include "engine/assets/registry.h"
#include "engine/core/entity.h"
#include "engine/render/mesh_renderer.h"

namespace km::game {

KM_REGISTER_COMPONENT(MinimapMarker);

void MinimapMarker::VisitFields(FieldVisitor& v) {
  v.Field("color", color);
  v.Field("size", size);
  v.Field("height", height);
}

void MinimapMarker::OnCreate() {
  Entity* dot = Entity::Create(entity().Name() + " map dot", &entity());
  dot->SetLayer(kMapLayer);
  auto* mesh = dot->AddComponent<MeshRenderer>();
  mesh->primitive = "cylinder";
  mesh->color = color;
  mesh->unlit = true;
  mesh->castShadows = false;
  mesh->receiveShadows = false;
  mesh->RebuildMesh();
  dot_ = Ref<Entity>(dot);
  // Places the dot right away, without waiting for the first late update.
  OnLateUpdate();
}

void MinimapMarker::OnLateUpdate() {
  // The dot keeps a flat world pose whatever the object's own rotation and scale.
  Entity* dot = dot_.Get();
  if (!dot) return;
  dot->transform().SetPositionAndRotation(transform().Position() + Vec3{0, height, 0},
                                          Quat::Identity());
  Vec3 parentScale = transform().LossyScale();
  // Cancels the parent's scale: with size 6 and parent scale 2 the local scale is 3, again 6 in
  // the world. A zero scale is passed over to avoid dividing by it.
  auto inv = [](float s) { return s != 0 ? 1.0f / s : 1.0f; };
  dot->transform().SetLocalScale({size * inv(parentScale.x), 0.2f * inv(parentScale.y),
                                  size * inv(parentScale.z)});
}

void MinimapMarker::Hide() {
  if (Entity* dot = dot_.Get()) dot->SetActive(false);
}

bool MinimapMarker::Hidden() const {
  Entity* dot = dot_.Get();
  // A destroyed dot also counts as hidden.
  return !dot || !dot->ActiveSelf();
}

}  // namespace km::game
