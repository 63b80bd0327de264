/*
 * Recomputes a camera's viewport on every late update, so that it follows the window's size. Apply
 * reads the screen size and the UI canvas's scale, and ViewportFor turns them into fractions of
 * the screen, written straight into the camera.
 */
#include "game/ui/viewport_fit.h"

#include <algorithm>

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(ViewportFit);

void ViewportFit::VisitFields(FieldVisitor& v) {
  v.Field("anchor", anchor);
  v.Field("pivot", pivot);
  v.Field("offset", offset);
  v.Field("size", size);
}

void ViewportFit::OnStart() {
  if (!entity().GetComponent<Camera>())
    Log::Error(entity().Path() + ": ViewportFit has no Camera to fit");
  Apply();
}

void ViewportFit::OnLateUpdate() { Apply(); }

void ViewportFit::ViewportFor(float w, float h, float scale, Vec2& position,
                              Vec2& viewportSize) const {
  // Leaves both outputs as they were; written as !(scale > 0), the test also stops a NaN scale.
  if (w <= 0 || h <= 0 || !(scale > 0)) return;
  // Capping the size at the screen keeps w - pw and h - ph from going negative, which std::clamp
  // needs below. With the default fields, 1280 x 720 at scale 1 gives a 384 pixel square at (0,
  // 336): position (0, 0.467), size (0.3, 0.533).
  float pw = std::min(size.x * scale, w), ph = std::min(size.y * scale, h);
  float x = anchor.x * w + offset.x * scale - pivot.x * pw;
  float y = anchor.y * h + offset.y * scale - pivot.y * ph;
  x = std::clamp(x, 0.0f, w - pw);
  y = std::clamp(y, 0.0f, h - ph);
  position = {x / w, y / h};
  viewportSize = {pw / w, ph / h};
}

void ViewportFit::Apply() {
  Camera* camera = entity().GetComponent<Camera>();
  if (!camera) return;
  float w = 1280, h = 720;
  if (auto* r = engine().GetService<Renderer>()) w = float(r->ScreenWidth()), h = float(r->ScreenHeight());
  // The same factor the UI canvas applies, so the minimap keeps its place among the buttons.
  float scale = 1;
  if (Entity* canvasRoot = UIManager::Instance().canvasTrans())
    if (auto* canvas = canvasRoot->GetComponent<Canvas>()) scale = canvas->ScaleFactorFor(w, h);
  ViewportFor(w, h, scale, camera->viewportPosition, camera->viewportSize);
}

}  // namespace km::game
