#pragma once
// The pictures of a native-ad view, downloaded over HTTP(S) and decoded off the frame (on
// the fetcher's thread); the view's frame hands the finished ones to their slots.
// A picture that arrives after its view was reset or went on to a newer ad is dropped (its
// slot stays as the newer ad left it). A failed download logs its error, leaves the slot
// empty and changes nothing else. Pictures pass the decoder's pixel cap before they are
// handed to the renderer, under one name per slot, so a view holds at most one per slot.
#include <atomic>
#include <memory>
#include <string>

#include "engine/core/ref.h"
#include "engine/core/engine.h"
#include "engine/net/http_fetch.h"
#include "engine/ui/image.h"

namespace km::game {

// The download limits of the ad views of an engine (tests shorten the times).
struct AdDownloadLimits : Service {
  net::FetchLimits limits;
};

class AdPictures {
 public:
  // `viewName` prefixes the picture names; `verbose` writes the full view's download lines.
  AdPictures(std::string viewName, bool verbose, const net::FetchLimits& limits);

  // Starts the download of `address` into `slot`, known as slot number `slotIndex`.
  void Load(const std::string& address, Ref<Image> slot, int slotIndex);
  // Every download still on its way is dropped when it arrives.
  void Forget() { ++*generation_; }
  void Poll() { fetcher_.Poll(); }
  size_t Pending() const { return fetcher_.Pending(); }


 private:
  std::string viewName_;
  bool verbose_;
  // Shared with the decoding step on the fetcher's thread, which skips a stale picture.
  std::shared_ptr<std::atomic<unsigned>> generation_ = std::make_shared<std::atomic<unsigned>>(0);
  net::HttpFetcher fetcher_;  // last: its thread is joined before the rest goes
};

// Clears an image slot (no picture).
void ClearPicture(Image* slot);

}  // namespace km::game
