/*
 * Routes clicks and keys to the runner, its skins and the panels, and keeps one camera pivot on
 * the character being played. `walkerInUse_` decides who that is: UseWalker writes it and sets the
 * matching entities active, Played reads it, and the late update eases the pivot toward what
 * Played returns. OnStart binds the buttons, then calls UseWalker(false), then places the pivot,
 * since the placing needs the choice already made.
 */
#include "game/flow/on_foot_scene.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "game/audio/bk_music.h"
#include "game/panels/gun_shop_panel.h"
#include "game/panels/ride_actions.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(OnFootScene);

void OnFootScene::VisitFields(FieldVisitor& v) {
  v.Field("runner", runner);
  v.Field("walker", walker);
  v.Field("cameraPivot", cameraPivot);
  v.Field("jumpBtn", jumpBtn);
  v.Field("shopBtn", shopBtn);
  v.Field("skinBtn", skinBtn);
  v.Field("walkBtn", walkBtn);
  v.Field("homeBtn", homeBtn);
  v.Field("runnerControls", runnerControls);
  v.Field("followHeight", followHeight);
  v.Field("followSharpness", followSharpness);
}

void OnFootScene::OnCreate() {
  // Entered straight (from the command line, a test), the scene has the run's one audio
  // manager as any other scene does: the jump and the buttons sound.
  if (!BKMusic::Instance()) engine().CreateEntity("BKMusic")->AddComponent<BKMusic>();
}

void OnFootScene::OnStart() {
  if (!runner) Log::Error("on-foot scene: no runner; nothing to play");
  if (jumpBtn) jumpBtn->onClick.AddListener([this] {
    if (runner) runner->ButtonJump();
  });
  if (shopBtn) BindWithSound(shopBtn.Get(), [this] { OpenGunShop(); });
  if (skinBtn) BindWithSound(skinBtn.Get(), [this] {
    // The empty check also guards the modulo against a division by zero. With three skins and skin
    // 2 shown, (2 + 1) % 3 brings back skin 0.
    if (runner && !runner->_players.empty())
      runner->ShowSkin((runner->currentPlayerId + 1) % int(runner->_players.size()));
  });
  if (walkBtn) BindWithSound(walkBtn.Get(), [this] { UseWalker(!walkerInUse_); });
  if (homeBtn) BindWithSound(homeBtn.Get(), [] { GoHomeFromPanel(); });
  UseWalker(false);
  // Puts the pivot at its goal at once; otherwise the first frames would show it gliding in from
  // its place in the scene.
  if (Entity* e = Played(); e && cameraPivot)
    cameraPivot->transform().SetPosition(e->transform().Position() + Vec3{0, followHeight, 0});
}

void OnFootScene::OpenGunShop() { UIManager::Instance().ShowPanel<GunShopPanel>(); }

Entity* OnFootScene::Played() const {
  // A walker that is gone falls back to the runner, and with neither the result is null, which
  // callers have to check.
  if (walkerInUse_ && walker) return walker.Get();
  return runner ? &runner->entity() : nullptr;
}

void OnFootScene::UseWalker(bool on) {
  if (on && !walker) {
    Log::Warning("on-foot scene: no walker to play");
    on = false;
  }
  // The pose is copied only on a real change. The call at start finds `was` false, so the runner
  // stays where the scene put it.
  const bool was = walkerInUse_;
  walkerInUse_ = on;
  // The one who steps in takes the other's place and heading.
  if (on && !was && runner && walker)
    walker->transform().SetPositionAndRotation(runner->transform().Position(), runner->transform().Rotation());
  if (!on && was && runner && walker)
    runner->transform().SetPositionAndRotation(walker->transform().Position(), walker->transform().Rotation());
  if (walker) walker->SetActive(on);
  if (runner) runner->entity().SetActive(!on);
  if (runnerControls) runnerControls->SetActive(!on);
}

void OnFootScene::OnUpdate() {
  // No keys while a panel (the gun shop, the coin offer) is open over the scene.
  BasePanel* shop = UIManager::Instance().Find(GunShopPanel::kPanelName);
  if (shop && shop->entity().ActiveInHierarchy()) return;
  if (Input::GetKeyDown(Key::Tab)) UseWalker(!walkerInUse_);
  if (Input::GetKeyDown(Key::G)) OpenGunShop();
  if (Input::GetKeyDown(Key::Escape)) GoHomeFromPanel();
}

void OnFootScene::OnLateUpdate() {
  Entity* e = Played();
  if (!e || !cameraPivot) return;
  Transform& pivot = cameraPivot->transform();
  Vec3 target = e->transform().Position() + Vec3{0, followHeight, 0};
  // Exponential easing, so the catch-up does not depend on the frame rate: at sharpness 12 and
  // 1/60 s, k = 1 - e^-0.2, about 0.18 of the gap, and two half frames together close the same
  // share.
  float k = 1 - std::exp(-followSharpness * float(Time::deltaTime()));
  pivot.SetPosition(LerpUnclamped(pivot.Position(), target, k));
}

}  // namespace km::game
