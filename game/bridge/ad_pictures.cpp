/*
 * Downloads ad pictures, decodes them away from the frame and puts them into image slots. Each
 * request remembers the generation it began in; Forget raises the counter, and both the decoding
 * step and the delivery compare against it to drop outdated pictures.
 */
#include "game/bridge/ad_pictures.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/host/log_text.h"
#include "engine/host/picture.h"
#include "engine/render/renderer.h"

namespace km::game {

AdPictures::AdPictures(std::string viewName, bool verbose, const net::FetchLimits& limits)
    : viewName_(std::move(viewName)), verbose_(verbose), fetcher_(limits) {}

void ClearPicture(Image* slot) {
  if (slot) slot->SetSprite(AssetPath{});
}

void AdPictures::Load(const std::string& address, Ref<Image> slot, int slotIndex) {
  if (verbose_) Log::Info("开始加载图片" + host::ClipForLog(address));
  unsigned generation = *generation_;
  // Slot 9 of the view "icon" becomes "ad-picture/icon/9"; a later picture for that slot reuses
  // the name.
  std::string name = fmt::format("ad-picture/{}/{}", viewName_, slotIndex);
  bool verbose = verbose_;
  // Off the frame, on the fetcher's thread: the picture is decoded (through the decoder's
  // pixel cap) unless its ad has ended meanwhile.
  auto current = generation_;
  // Runs on the other thread, so it captures the shared counter and not the object itself.
  auto decode = [current, generation](net::FetchResult& r) {
    if (!r.ok || generation != current->load()) return;
    std::string error;
    std::shared_ptr<host::Picture> picture = host::DecodePicture(r.body, &error);
    // The downloaded bytes are no longer needed once decoded, so they are not carried along to the
    // frame.
    r.body.clear();
    if (picture) {
      r.product = std::move(picture);
    } else {
      r.ok = false;
      r.error = "the picture cannot be read: " + error;
    }
  };
  fetcher_.Get(
      address,
      [this, generation, slot, name, verbose](net::FetchResult r) {
        if (verbose) Log::Info(fmt::format("{}请求完毕", r.ok ? "True" : "False"));
        // Checked before the generation, so a failed download is logged even when its ad is
        // already gone.
        if (!r.ok) {
          Log::Error(r.error + "-----------------");
          return;
        }
        // Arrived after a reset or for an older ad: not this ad's picture any more.
        if (generation != generation_->load()) return;
        // The pointer form of any_cast gives null instead of throwing when no picture was stored.
        auto* decoded = std::any_cast<std::shared_ptr<host::Picture>>(&r.product);
        if (!decoded || !*decoded) return;
        host::Picture& picture = **decoded;
        // The slot may have gone while the download ran, so it is looked up only now.
        Image* image = slot.Get();
        if (!image || image->IsDestroyed()) return;
        picture.pivot = {0, 0};
        std::string shown = fmt::format("{}x{}", picture.width, picture.height);
        if (auto* renderer = Engine::Current().GetService<Renderer>()) {
          PixelImage pixels;
          pixels.width = picture.width;
          pixels.height = picture.height;
          pixels.rgba = std::move(picture.rgba);
          renderer->SetImage(name, std::move(pixels));
        }
        image->SetSprite(AssetPath{name});
        if (verbose) Log::Info("图片加载完成" + shown);
      },
      std::move(decode));
  if (verbose_) Log::Info("请求中");
}

}  // namespace km::game
