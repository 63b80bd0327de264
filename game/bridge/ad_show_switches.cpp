#include "game/bridge/ad_show_switches.h"

#include "engine/core/engine.h"
#include "engine/core/entity.h"
#include "engine/ui/button.h"
#include "game/bridge/ad_show.h"
#include "game/bridge/client_ide.h"
#include "game/bridge/client_ide_system.h"

namespace km::game {

KM_REGISTER_COMPONENT(AdShowIcon);
KM_REGISTER_COMPONENT(AdShowSideBar);
KM_REGISTER_COMPONENT(AdShowTurn);
KM_REGISTER_COMPONENT(AdShowDesktop);

namespace {
// Asks for the configuration; the answer shows or hides every T object of the loaded
// scenes, the hidden ones included (they must be able to come back). The engine is reached
// through the asking component while it lives: an answer after it is gone changes nothing.
template <class T>
void AskAndSwitchAll(T& asking) {
  Ref<T> self(&asking);
  ClientIdeSystem::Control(ClientIde::ChannelInfo, ChannelCallback([self](const ChannelObj& r) {
                             T* me = self.Get();
                             if (!me || me->IsDestroyed()) return;
                             bool shown = T::ShownOn(r);
                             for (T* each : me->engine().template FindObjectsOfType<T>(true))
                               each->entity().SetActive(shown);
                           }));
}
}  // namespace

void AdShowIcon::OnStart() { AskAndSwitchAll(*this); }
void AdShowSideBar::OnStart() { AskAndSwitchAll(*this); }
void AdShowTurn::OnStart() { AskAndSwitchAll(*this); }

bool AdShowTurn::ShownOn(const ChannelObj& record) {
  Channel c = record.initChannel();
  return c != Channel::oppo && c != Channel::oppo_rpk && c != Channel::oppo_o_rpk;
}

void AdShowDesktop::OnStart() {
  Ref<AdShowDesktop> self(this);
  if (Button* b = GetComponent<Button>())
    b->onClick.AddListener([self] {
      if (AdShowDesktop* d = self.Get(); d && !d->IsDestroyed()) d->Install();
    });
  ClientIdeSystem::Control(ClientIde::hasShortcut, BoolCallback([self](bool installed) {
                             if (AdShowDesktop* d = self.Get(); d && !d->IsDestroyed())
                               d->OnShortcutAnswer(installed);
                           }));
}

void AdShowDesktop::OnShortcutAnswer(bool installed) { entity().SetActive(!installed); }

void AdShowDesktop::Install() {
  Ref<AdShowDesktop> self(this);
  AdShow::AdDesktop(
      [self] {
        if (AdShowDesktop* d = self.Get(); d && !d->IsDestroyed()) d->entity().SetActive(false);
      },
      nullptr);
}

}  // namespace km::game
