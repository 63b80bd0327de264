#pragma once
// Native ads from the desktop stand-in of the SDK: sample records of each media form (and
// the floating icon), whose pictures come from the game's own assets over a loopback HTTP
// address that the stand-in opens only when the first sample is offered. So a player on a
// computer sees a native ad drawn, downloaded and reported as on a phone.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace km::game {

// The sample forms: "big", "video", "small", "three", "text", "icon" (the mini icon of the
// icon view), "icon-card" (a card in the icon view) and "big-jpeg" (the big picture sent as
// a JPEG, as many ad networks send photographs).
const std::vector<std::string>& NativeAdSampleForms();

// Serves a fixed set of files (by path) on 127.0.0.1 at a port the system picks; GET only,
// every other path is 404. Runs on its own thread until destroyed.
class LoopbackPictureServer {
 public:
  // Nothing when no socket could be opened.
  static std::unique_ptr<LoopbackPictureServer> Start(
      std::vector<std::pair<std::string, std::string>> files);
  ~LoopbackPictureServer();
  int port() const { return port_; }
  std::string Url(const std::string& path) const;

 private:
  LoopbackPictureServer() = default;
  void Run();
  struct State;
  std::unique_ptr<State> state_;
  int port_ = 0;
};

// The record of a sample form with its picture addresses on `server` (or none); nothing for
// an unknown form. `icon` tells which message carries it.
struct NativeAdSample {
  std::string message;  // "callNaviteData" or "callIconNaviteData"
  std::string record;   // JSON
};
std::optional<NativeAdSample> MakeNativeAdSample(const std::string& form,
                                                 const LoopbackPictureServer* server);

// True for a form of the icon view ("icon", "icon-card").
bool IsIconAdSample(const std::string& form);

// The sample of `form` with its pictures on the engine's loopback server, which opens the
// first time (without it the record has no picture addresses). Nothing, logged, for an
// unknown form.
std::optional<NativeAdSample> NativeAdSampleOf(Engine& engine, const std::string& form);

// Delivers the sample to the receiver at once. False, logged, for an unknown form.
bool OfferNativeAdSample(Engine& engine, const std::string& form);

// The forms of the --native-ads option: FORM[,FORM...] or "all". Nothing for a list with an
// unknown form (named in `error`).
std::optional<std::vector<std::string>> ParseNativeAdForms(const std::string& text,
                                                           std::string& error);

// The largest picture the stand-in reads from a file (asset or --picture): as much as a
// download may bring.
inline constexpr size_t kMaxSamplePictureBytes = 4u << 20;

}  // namespace km::game
