#pragma once
// The best ride of a level drawn beside the player's as a translucent ghost: the bike and its
// rider, copied from the player's bike as plain meshes (no colliders, so nothing touches the
// player), put where the best ride was after the same number of physics steps and blended
// between two steps as the player's bike is. It fades near the player's bike, so the two do
// not flicker into each other at the start, and after the ghost's ride has ended.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/mesh_renderer.h"
#include "game/replay/replay_file.h"

namespace km::game {
class KestrelMotorcycleController;
}

namespace km::game::replay {

class GhostRide : public Component {
 public:
  KM_COMPONENT(GhostRide)

  // How translucent the ghost is, and the pale colour its meshes take half-way.
  static constexpr float kAlpha = 0.5f;
  static constexpr Color kTint{0.55f, 0.8f, 1.0f, 1.0f};
  // Fully shown from this far from the player's bike (metres), hidden within the near one.
  static constexpr float kFadeNear = 1.0f, kFadeFar = 3.5f;
  static constexpr double kEndFadeSeconds = 1.0;

  // The ride to show (its poses; the bike it was ridden on picks the ghost's model).
  void SetRide(ReplayFile ride);
  const ReplayFile& Ride() const { return ride_; }

  void OnUpdate() override;

  // Builds the ghost from `player` (done on the first frame of the ride when not called).
  bool Build(KestrelMotorcycleController& player);
  bool Built() const { return built_; }
  // Shows the ghost where its ride was `steps` physics steps after its start plus `fraction`
  // of the next one (the player's bike is `steps` in too).
  void Show(long long steps, float fraction);
  // The ghost's meshes and their alpha now (0: hidden).
  const std::vector<Ref<MeshRenderer>>& Parts() const { return parts_; }
  float Alpha() const { return alpha_; }

 private:
  struct Wheel {
    Entity* node = nullptr;
    Vec3 origin, up;  // the wheel collider's centre and up axis in the bike's frame
    Quat rotation;    // the wheel collider's rotation in the bike's frame
    float travel = 0;  // suspension distance
  };
  Entity* Node(const char* name, Entity* parent, Transform& source, Transform& frame);
  void CopyParts(Entity& from, Transform& frame, Entity* node, const std::vector<Entity*>& skip);
  void SetAlpha(float a);

  ReplayFile ride_;
  Ref<Entity> playerBody_;
  bool started_ = false, built_ = false;
  double startFixedTime_ = 0;
  Entity* chassis_ = nullptr;
  Entity* handlebar_ = nullptr;
  Entity* fender_ = nullptr;
  Wheel front_, rear_;
  Quat chassisRest_;
  float chassisYaw_ = 0;
  std::vector<Ref<MeshRenderer>> parts_;
  std::vector<Entity*> nodes_;  // the root's children: hidden together
  float alpha_ = -1;
  bool shown_ = true;
};

}  // namespace km::game::replay
