#pragma once
// The policy text inside the game. It lives under the SDK receiver for the whole run (made
// from "Templates/DPrivacyPolicy" when the receiver wakes), on a canvas of its own that
// matches the height on a landscape screen and the width on a portrait one. `show` asks
// the SDK for the text ("YinSiZhengCeVal"); "-1" keeps the text held; then the view opens
// scrolled to the top.
#include "engine/assets/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/text.h"

namespace km::game {

class NexaPPDetails : public Component {
 public:
  KM_COMPONENT(NexaPPDetails)
  Ref<Text> contetText;
  Ref<Entity> View;
  Ref<ScrollArea> scrollView;
  Ref<Button> closeBtn;  // bound to hide

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void show();
  void hide();
  // The canvas set-up for a screen of w × h.
  void SetUpCanvas(int screenW, int screenH);

  // Sizes the scrolled content to the text it holds.
  void FitContent();
  // The details view of the run, or nullptr.
  static NexaPPDetails* Find();
};

}  // namespace km::game
