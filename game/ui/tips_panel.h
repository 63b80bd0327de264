#pragma once
// The reward tip: shows what the player just got (a picture and an amount, or a name and an
// icon) and runs the giver's callback when the player takes it.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ui/base_panel.h"

namespace km::game {

class TipsPanel : public BasePanel {
 public:
  KM_PANEL(TipsPanel)
  Ref<Image> image;
  Ref<Text> countText;
  Ref<Button> getBtn;
  std::vector<AssetPath> sprites;  // 0 the coin picture, 1 the energy picture
  std::function<void()> GetAction;

  void VisitFields(FieldVisitor& v) override;
  bool CheckLayout() override;
  void Init() override;
  void ShowPanel() override;

  // `type` 1 coins, 2 energy; `count` the amount; `cellBack` runs when the tip is taken.
  void UpdateContext(int type, int count, std::function<void()> cellBack);
  void UpdateContext(const std::string& name, const AssetPath& icon);
  void UpdateContext(const std::string& name, const AssetPath& icon,
                     std::function<void()> cellBack);
  // The energy picture for 2, the coin picture for any other type.
  void GetImg(int type);
};

}  // namespace km::game
