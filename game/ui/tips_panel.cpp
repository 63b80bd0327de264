/*
 * Fills a reward tip and passes the player's click on to whoever gave the reward. UpdateContext
 * sets the text, the picture and, in the forms that take one, the callback kept in GetAction; the
 * listener added in Init runs that callback once and hides the panel through UIManager.
 */
#include "game/ui/tips_panel.h"

#include "engine/core/log.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_sound.h"

namespace km::game {

void TipsPanel::VisitFields(FieldVisitor& v) {
  BasePanel::VisitFields(v);
  v.Field("image", image);
  v.Field("countText", countText);
  v.Field("getBtn", getBtn);
  v.Field("sprites", sprites);
}

bool TipsPanel::CheckLayout() {
  bool ok = BasePanel::CheckLayout();
  // Require stands left of `&& ok` so that it still runs after an earlier failure and no part goes
  // unchecked.
  ok = Require(bool(image), "image") && ok;
  ok = Require(bool(countText), "countText") && ok;
  ok = Require(bool(getBtn), "getBtn") && ok;
  ok = Require(sprites.size() >= 2, "sprites (the coin and the energy pictures)") && ok;
  return ok;
}

void TipsPanel::Init() {
  if (Button* b = getBtn.Get())
    b->onClick.AddListener([this] {
      // Taken before the call: the callback may show another tip.
      auto action = std::move(GetAction);
      GetAction = nullptr;
      if (action) action();
      UIManager::Instance().HidePanel<TipsPanel>();
      PlayButtonSound();
    });
}

void TipsPanel::ShowPanel() {
  BasePanel::ShowPanel();
  PanelPlacement(PanelAd::Common);
}

void TipsPanel::UpdateContext(int type, int count, std::function<void()> cellBack) {
  if (Text* t = countText.Get()) t->SetText(std::to_string(count));
  GetImg(type);
  GetAction = std::move(cellBack);
}

void TipsPanel::UpdateContext(const std::string& name, const AssetPath& icon) {
  if (Text* t = countText.Get()) t->SetText(name);
  if (Image* img = image.Get()) img->SetSprite(icon);
}

void TipsPanel::UpdateContext(const std::string& name, const AssetPath& icon,
                              std::function<void()> cellBack) {
  UpdateContext(name, icon);
  GetAction = std::move(cellBack);
}

void TipsPanel::GetImg(int type) {
  Image* img = image.Get();
  // Type 2 picks sprites[1] and the rest pick sprites[0], which is why CheckLayout wants two
  // entries.
  size_t index = type == 2 ? 1 : 0;
  if (!img || index >= sprites.size()) {
    Log::Error(LayoutName() + ": no picture for tip type " + std::to_string(type));
    return;
  }
  img->SetSprite(sprites[index]);
  // Comes after SetSprite, since the native size is that of the picture now set.
  img->SetNativeSize();
}

KM_REGISTER_COMPONENT(TipsPanel);

}  // namespace km::game
