#pragma once
// One input of each SDK message parser, shared by the fuzz programs and the corpus test
// that replays every stored input in the ordinary test run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <cmath>

#include "game/bridge/ad_placement.h"
#include "game/bridge/ad_records.h"
#include "game/bridge/channel.h"
#include "game/bridge/picture_message.h"

namespace km::fuzz {

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// "callChannel": the record read in full, then handed to a callback.
inline void ChannelMessage(const uint8_t* data, size_t size) {
  std::string_view text = AsText(data, size);
  game::ChannelFields fields;
  std::vector<bool> entrance;
  game::ReadChannelConfig(text, fields, entrance);
  (void)game::ChannelObj::From(fields, entrance);
}

// "callImgArr": the split, then the picture. The piece is also taken as raw file bytes,
// so the mutations reach the picture header checks and the decoder, not only base64.
inline void PictureMessage(const uint8_t* data, size_t size) {
  std::string error;
  auto msg = game::SplitPictureMessage(AsText(data, size), &error);
  if (!msg || msg->picture.empty()) return;
  auto check = [](const game::Sprite& pic) {
    if (pic && pic->rgba.size() != size_t(pic->width) * pic->height * 4) __builtin_trap();
  };
  check(game::PictureFromBase64(msg->picture, &error));
  check(host::DecodePicture(msg->picture, &error));
}

inline void RpkAdInfoMessage(const uint8_t* data, size_t size) {
  std::string error;
  (void)game::ParseRpkADInfo(AsText(data, size), &error);
}

// "callNaviteData" / "callIconNaviteData": the record, then what the views compute from it
// (the media form, the icon placement limited to the screen, the record written back).
inline void NativeDataMessage(const uint8_t* data, size_t size) {
  std::string error;
  auto record = game::ParseNativeAdData(AsText(data, size), &error);
  if (!record) return;
  for (const auto& item : record->adList) (void)game::MediaFor(item.creativeType);
  game::IconPlacement p = game::PlaceIcon({110, 110}, record->icon, {1024, 576});
  if (!(std::abs(p.position.x) <= 1024 && std::abs(p.position.y) <= 576)) __builtin_trap();
  (void)game::NativeAdDataToJson(*record);
}

struct Target {
  const char* name;  // the folder under fuzz/corpus and fuzz/crashes
  void (*run)(const uint8_t*, size_t);
};

inline constexpr Target kTargets[] = {
    {"callChannel", ChannelMessage},
    {"callImgArr", PictureMessage},
    {"callRpkAdInfo", RpkAdInfoMessage},
    {"callNaviteData", NativeDataMessage},
};

}  // namespace km::fuzz
