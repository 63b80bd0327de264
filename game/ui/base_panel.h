#pragma once
// The common life of every panel: a one-time set-up (`Init`) when it first starts, the
// opening (fade and pop of the form), the closing (fade, shrink and slide down) ending in
// `hideCellBack`, a staggered pop-in of listed buttons, and the safe-area inset of the form.
//
// A panel class derives from BasePanel, puts KM_PANEL(Type) in its body and
// KM_REGISTER_COMPONENT(Type) in its .cpp, and is stored as the layout "UI/<Type>" whose
// root carries the component. UIManager makes, shows, hides and finds panels by type.
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/registry.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/ui_rect.h"

namespace km::game {

class BasePanel : public Component {
 public:
  // ---- layout
  bool OpenButtnAnime = false;
  float fadeTime = 1;
  Ref<UiRect> rectTransform;
  Ref<UiRect> formTransForm;
  bool IsPortrait = false;
  std::vector<Ref<Entity>> buttons;
  // ---- found or added at creation
  Ref<AlphaGroup> canvasGroup;       // on the root's first child
  Ref<AlphaGroup> panelCanvasGroup;  // on the root
  int hight = 0;   // last safe-area size applied in portrait
  int width = 0;   // last safe-area size applied in landscape
  std::function<void()> hideCellBack;

  void VisitFields(FieldVisitor& v) override;
  // The creation step: alpha groups, then the request for the channel's safe area.
  void OnCreate() override;
  // The start hook: Init, then the button pop-in.
  void OnStart() override;

  // Each panel's one-time set-up: binding its buttons, first texts.
  virtual void Init() = 0;
  // Opening; overrides call the base first.
  virtual void ShowPanel();
  // Closing; overrides call the base with the same callback first.
  virtual void HidePanel(std::function<void()> cellBack);

  void PanelFadeIn();
  void PanelFadeOut();
  void ButtonsAnime();

  // The layout this panel came from ("UI/TipsPanel"), for messages.
  std::string LayoutName() const { return std::string("UI/") + TypeName(); }
  // Checks what the panel's code needs of its layout; logs each missing part as
  // "UI/<Panel>: missing child '<name>'" and returns false when one is missing. Panels
  // extend it with their own parts (calling the base). A panel failing it is not shown.
  virtual bool CheckLayout();


 protected:
  // Logs the missing child and returns `present`.
  bool Require(bool present, const char* child) const;

 private:
  void ApplySafeArea(int safeSize);
  std::string tweenTag_;  // tags the tweens of this panel's opening and closing
};

}  // namespace km::game

// In the class body of a panel: its type name and the key UIManager registers it under.
#define KM_PANEL(Type) \
  KM_COMPONENT(Type)   \
  static constexpr const char* kPanelName = #Type;
