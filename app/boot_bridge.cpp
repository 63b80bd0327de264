// Start-up step 50: the native side. Installs the desktop stand-in of the publisher SDK
// (its channel configuration from --channel FILE) with, in a window, its video dialog, and
// makes the receiver of its messages on an entity kept across scenes.
#include <fmt/format.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/boot.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/bridge/desktop_sdk.h"
#include "game/bridge/sdk_overlay.h"
#include "game/bridge/client_ide_message.h"

namespace km::app {
namespace {

constexpr const char* kReceiverName = "ClientIdeMessage";

bool ReadText(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

bool BootBridge(BootContext& ctx) {
  game::DesktopSdkSettings s;
  s.receiver = kReceiverName;
  // In a window the player answers videos on the overlay; headless they succeed unless
  // the scenario says otherwise.
  s.videoPolicy = ctx.options.headless ? game::VideoPolicy::Succeed : game::VideoPolicy::Hold;
  if (!ctx.options.channelFile.empty()) {
    if (!ReadText(ctx.options.channelFile, s.channelJson)) {
      Log::Error("cannot read the channel file '" + ctx.options.channelFile + "'");
      return false;
    }
    auto j = nlohmann::json::parse(s.channelJson, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      Log::Error("the channel file '" + ctx.options.channelFile + "' is not a JSON object");
      return false;
    }
  }
  if (auto policy = Resources::FindFile("Text/PrivacyPolicy", {".txt"})) {
    if (!ReadText(*policy, s.policyText)) Log::Error("cannot read '" + *policy + "'");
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
