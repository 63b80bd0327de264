/*
 * Runs a loop of show, press, wait and show again for one button. OnStart hides the button and
 * wires its press to ShowReward, which hides it and asks for a video; the answer leads to
 * OnVideoAnswer, which arms one delayed come-back. OnChengeShow can step in between with a new
 * cycle time and visibility, and drops a come-back still waiting.
 */
#include "game/bridge/nexa_automatic_polling_ad.h"

#include <algorithm>
#include <charconv>

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/host/log_text.h"
#include "engine/ui/button.h"
#include "game/bridge/client_ide.h"
#include "game/bridge/client_ide_system.h"

namespace km::game {

KM_REGISTER_COMPONENT(NexaAutomaticPollingAd);

void NexaAutomaticPollingAd::VisitFields(FieldVisitor& v) {
  v.Field("button", button);
  v.Field("CycleTime", CycleTime);
}

void NexaAutomaticPollingAd::OnStart() {
  if (Entity* b = button.Get()) {
    b->SetActive(false);
    Button* press = b->GetComponent<Button>();
    if (!press) press = b->AddComponent<Button>();
    Ref<NexaAutomaticPollingAd> self(this);
    press->onClick.AddListener([self] {
      if (NexaAutomaticPollingAd* a = self.Get(); a && !a->IsDestroyed()) a->ShowReward();
    });
  } else {
    Log::Error("NexaAutomaticPollingAd: no button");
  }
}

void NexaAutomaticPollingAd::OnChengeShow(bool show, const std::string& seconds) {
  int value = 0;
  // The number must use up the whole text: "30" gives 30, while "30s" and an empty text leave
  // CycleTime alone.
  auto [end, ec] = std::from_chars(seconds.data(), seconds.data() + seconds.size(), value);
  if (ec != std::errc() || end != seconds.data() + seconds.size()) {
    Log::Error("automatic video: '" + host::ClipForLog(seconds) +
               "' is no whole number of seconds; the cycle time stays " +
               std::to_string(CycleTime));
  } else {
    CycleTime = value;
  }
  // A newer order replaces a come-back already waiting.
  if (comeBack_) CancelInvoke(comeBack_), comeBack_ = 0;
  if (Entity* b = button.Get()) b->SetActive(show);
}

void NexaAutomaticPollingAd::ShowReward() {
  if (Entity* b = button.Get()) b->SetActive(false);
  waiting_ = true;
  Ref<NexaAutomaticPollingAd> self(this);
  ClientIdeSystem::Control(ClientIde::Video, std::string(kVideoReason), BoolCallback([self](bool) {
                             if (NexaAutomaticPollingAd* a = self.Get(); a && !a->IsDestroyed())
                               a->OnVideoAnswer();
                           }));
}

void NexaAutomaticPollingAd::OnVideoAnswer() {
  // A negative cycle time waits 0 s and then fails the test for above 0, so the button stays
  // hidden.
  waiting_ = false;
  // The cycle time as it is when the wait ends: an order of 0 meanwhile keeps it away.
  comeBack_ = Invoke(
      [this] {
        // Zero means that no come-back is pending, so a later order does not cancel one that has
        // already run.
        comeBack_ = 0;
        if (CycleTime > 0)
          if (Entity* b = button.Get()) b->SetActive(true);
      },
      double(std::max(CycleTime, 0)));
}

}  // namespace km::game
