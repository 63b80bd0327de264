/*
 * Moves on to the scene at build position 1 as soon as it starts; the other methods are separate
 * entry points for the policy, quitting and accepting.
 */
#include "game/flow/nexa_privacy_policy.h"

#include "engine/core/engine.h"
#include "engine/store/prefs.h"
#include "game/bridge/ad_show.h"
#include "game/bridge/client_ide.h"
#include "game/bridge/client_ide_system.h"
#include "game/flow/nexa_pp.h"

namespace km::game {

KM_REGISTER_COMPONENT(NexaPrivacyPolicy);

void NexaPrivacyPolicy::OnStart() { openGame(); }

void NexaPrivacyPolicy::openGame() { engine().LoadScene(1); }

void NexaPrivacyPolicy::showPPScene() { engine().LoadScene("NexaPrivacyPolicy"); }

void NexaPrivacyPolicy::showPP() { ClientIdeSystem::Control(ClientIde::Yscl); }

void NexaPrivacyPolicy::onExit() { AdShow::AdQuit(); }

void NexaPrivacyPolicy::onEnter() {
  // Uses NexaPP's own key and value, so NexaPP::Agreed recognises an acceptance stored here.
  Prefs::SetString(NexaPP::kConsentKey, NexaPP::kAgreed);
  Prefs::Save();
  openGame();
}

}  // namespace km::game
