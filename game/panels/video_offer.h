#pragma once
// What the three video offers share (coins, energy, the next level): a close button and a
// video button, both followed by the button sound; the video asked in its test form with the
// offer's reward tag; on a watched video the grant, the close and the success tip; on a
// refused one only the failure tip, the offer staying open.
#include <functional>
#include <string>

#include "engine/ui/button.h"
#include "game/ui/base_panel.h"

namespace km::game {

struct VideoOffer {
  const char* panel;  // the offer's panel type, closed after a grant
  const char* tag;    // the reward tag of the video request
  const char* successZh;
  const char* successEn;
  const char* failureZh;
  const char* failureEn;
  std::function<void()> grant;  // through the store and the panel manager, not the panel
};

// Binds the two buttons of an offer panel.
void BindOfferButtons(const char* panel, Button* closeBtn, Button* videoBtn,
                      std::function<void()> action);
// Asks for the rewarded video and answers it as above.
void WatchForReward(VideoOffer offer);

// The coin and the energy offers: `noBtn` closes, `freeBtn` asks for the video; the menu's
// ad views follow the panel (the common ones while it shows, the home ones after).
class VideoOfferPanel : public BasePanel {
 public:
  Ref<Button> noBtn;    // close
  Ref<Button> freeBtn;  // watch the video

  void VisitFields(FieldVisitor& v) override;
  bool CheckLayout() override;
  void Init() override;
  void ShowPanel() override;
  void HidePanel(std::function<void()> cellBack) override;

 protected:
  // The video button's action.
  virtual void Watch() = 0;
};

}  // namespace km::game
