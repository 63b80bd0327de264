/*
 * Holds the player at a consent view until an acceptance is stored, then shows a timed advice view
 * and loads the next scene. OnStart wires the buttons, then either goes straight to openGame or
 * opens the consent view; there onEnter stores the acceptance and joins the same path. openGame
 * tells the SDK and calls showHealthAdvice, which asks for the channel record and starts the timer
 * that ends in JumpGameScene. The timer does not wait for the record.
 */
#include "game/flow/nexa_pp.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/host/log_text.h"
#include "engine/store/prefs.h"
#include "game/bridge/ad_show.h"
#include "game/bridge/client_ide.h"
#include "game/bridge/client_ide_system.h"
#include "game/flow/nexa_pp_details.h"

namespace km::game {

KM_REGISTER_COMPONENT(NexaPP);

void NexaPP::VisitFields(FieldVisitor& v) {
  v.Field("ppView", ppView);
  v.Field("hdView", hdView);
  v.Field("AGE", AGE);
  v.Field("SCI_author", SCI_author);
  v.Field("SCI_number", SCI_number);
  v.Field("AGEImgArr", AGEImgArr);
  v.Field("policyBtn", policyBtn);
  v.Field("detailsBtn", detailsBtn);
  v.Field("agreeBtn", agreeBtn);
  v.Field("exitBtn", exitBtn);
}

bool NexaPP::Agreed() {
  const std::string stored = Prefs::GetString(kConsentKey, "");
  // An empty value is simply a first run, so only a non-empty value other than the accepted one is
  // logged.
  if (!stored.empty() && stored != kAgreed)
    Log::Warning("隐私政策同意记录无效 ('" + host::ClipForLog(stored) + "'), 重新询问");
  return stored == kAgreed;
}

const AssetPath* NexaPP::BadgeFor(const std::vector<AssetPath>& pictures, int age) {
  // Ratings count from 1 and the list from 0: with four pictures age 3 gives index 2, with two
  // pictures it gives nullptr. Testing age < 1 first keeps a negative age out of the size_t cast.
  if (age < 1 || age > 4 || size_t(age) > pictures.size()) return nullptr;
  return &pictures[size_t(age) - 1];
}

void NexaPP::OnStart() {
  // The listeners hold a Ref instead of `this` and check it at each press, so a press after this
  // component is gone does nothing.
  Ref<NexaPP> self(this);
  auto bind = [self](Ref<Button>& b, void (NexaPP::*fn)()) {
    if (Button* button = b.Get())
      button->onClick.AddListener([self, fn] {
        if (NexaPP* p = self.Get(); p && !p->IsDestroyed()) (p->*fn)();
      });
  };
  bind(policyBtn, &NexaPP::showPP);
  bind(agreeBtn, &NexaPP::onEnter);
  bind(exitBtn, &NexaPP::onExit);
  if (Button* b = detailsBtn.Get())
    b->onClick.AddListener([] {
      if (NexaPPDetails* d = NexaPPDetails::Find()) d->show();
      else Log::Error("没有添加隐私政策UI!");
    });

  if (hdView) hdView->SetActive(false);
  if (Agreed()) {
    if (ppView) ppView->SetActive(false);
    openGame();
    return;
  }
  if (ppView) ppView->SetActive(true);
  else Log::Error("NexaPP: the consent view (ppView) is missing; the player cannot accept");
}

void NexaPP::showPP() { ClientIdeSystem::Control(ClientIde::Yscl); }

void NexaPP::onExit() { AdShow::AdQuit(); }

void NexaPP::onEnter() {
  Prefs::SetString(kConsentKey, kAgreed);
  Prefs::Save();
  openGame();
}

void NexaPP::openGame() {
  ClientIdeSystem::Control(ClientIde::EnterGame);
  showHealthAdvice();
}

void NexaPP::showHealthAdvice() {
  // A second press of agree while the advice runs would start a second timer.
  if (adviceShown_) return;
  adviceShown_ = true;
  if (ppView) ppView->SetActive(false);
  // The badge and both lines are hidden before the record is requested, so that an answer arriving
  // at once is not undone. Each one reappears only if the record has a value for it.
  if (AGE) AGE->entity().SetActive(false);
  if (SCI_author) SCI_author->entity().SetActive(false);
  if (SCI_number) SCI_number->entity().SetActive(false);
  if (hdView) hdView->SetActive(true);

  Ref<NexaPP> self(this);
  ClientIdeSystem::Control(ClientIde::ChannelInfo, ChannelCallback([self](const ChannelObj& r) {
                             NexaPP* p = self.Get();
                             if (!p || p->IsDestroyed()) return;
                             if (const AssetPath* badge = BadgeFor(p->AGEImgArr, r.AGE());
                                 badge && p->AGE) {
                               p->AGE->SetSprite(*badge);
                               p->AGE->entity().SetActive(true);
                             }
                             if (!r.SCIauthor().empty() && p->SCI_author) {
                               p->SCI_author->SetText(r.SCIauthor());
                               p->SCI_author->entity().SetActive(true);
                             }
                             if (!r.SCInumber().empty() && p->SCI_number) {
                               p->SCI_number->SetText(r.SCInumber());
                               p->SCI_number->entity().SetActive(true);
                             }
                           }));
  Invoke([this] { JumpGameScene(); }, kAdviceSeconds);
}

void NexaPP::JumpGameScene() { engine().LoadScene(1); }

}  // namespace km::game
