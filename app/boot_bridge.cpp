// Start-up step 50: the native side. Installs the desktop stand-in of the publisher SDK
// (its channel configuration from --channel FILE, its sample native ads from --native-ads
// and the automatic video button from --auto-video) with, in a window, its video dialog, and
// makes the receiver of its messages on an entity kept across scenes.
#include <fmt/format.h>


#include "app/boot.h"
#include "engine/assets/json_text.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/core/log_quote.h"
#include "game/bridge/desktop_sdk.h"
#include "game/bridge/sdk_overlay.h"
#include "game/bridge/client_ide_message.h"

namespace km::app {
namespace {

constexpr const char* kReceiverName = "ClientIdeMessage";


bool BootBridge(BootContext& ctx) {
  game::DesktopSdkSettings s;
  s.receiver = kReceiverName;
  // In a window the player answers videos on the overlay; headless they succeed unless
  // the scenario says otherwise.
  s.videoPolicy = ctx.options.headless ? game::VideoPolicy::Succeed : game::VideoPolicy::Hold;
  if (!ctx.options.channelFile.empty()) {
    const std::string& file = ctx.options.channelFile;
    std::string error;
    if (!ReadWholeFile(file, kMaxConfigFileBytes, s.channelJson, error)) {
      Log::Error("the channel file '" + Quote(file) + "' " + error);
      ctx.exitCode = 2;
      return false;
    }
    std::optional<nlohmann::json> j = ParseJson(s.channelJson, error);
    if (!j || !j->is_object()) {
      Log::Error("the channel file '" + Quote(file) + "' is not a JSON object" +
                 (j ? std::string() : ": " + error));
      ctx.exitCode = 2;
      return false;
    }
  }
  // --operate: every chance the game offers ("onReqOperate") gets that event.
  if (!ctx.options.operate.empty()) {
    s.operateProbability = 1;
    s.operateEvent = ctx.options.operate;
    Log::Info("desktop SDK: offers the operate event '" + Quote(s.operateEvent) + "' at every chance");
  }
  s.nativeAdForms = ctx.options.nativeAds;
  s.autoVideoSeconds = ctx.options.autoVideo;
  if (auto policy = Resources::FindFile("Text/PrivacyPolicy", {".txt"})) {
    std::string error;
    if (!ReadWholeFile(*policy, kMaxSmallFileBytes, s.policyText, error))
      Log::Error("the policy text '" + Quote(*policy) + "' " + error);
  } else {
    Log::Warning("no Text/PrivacyPolicy asset: the policy text is empty");
  }
  game::DesktopSdk::Install(ctx.engine, std::move(s));
  // In a window the held video is a dialog the player answers (a UI layer above the game's).
  if (!ctx.options.headless) game::SdkOverlay::Install(ctx.engine);

  Entity* receiver = ctx.engine.CreateEntity(kReceiverName);
  receiver->AddComponent<game::ClientIdeMessage>();
  return true;
}

BootStep step{50, "host and bridge", BootBridge};

}  // namespace
}  // namespace km::app
