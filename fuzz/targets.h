#pragma once
// One input of each SDK message parser and of the replay file reader, shared by the fuzz programs and the corpus test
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
#include "game/replay/replay_file.h"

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

// "replayFile": the bytes read as a replay file, as they are and with their checksum made
// right (so the mutations reach the fields behind it). What is read keeps the layout's
// promises, and written back it reads the same.
inline void ReplayFileBytes(const uint8_t* data, size_t size) {
  namespace replay = game::replay;
  auto check = [](std::string_view bytes) {
    replay::DecodeResult r = replay::Decode(bytes);
    if (!r.file) {
      if (r.error.empty()) __builtin_trap();  // every refusal says why
      return;
    }
    const replay::ReplayFile& f = *r.file;
    uint64_t total = 0;
    for (const replay::InputRun& run : f.runs) total += run.steps;
    if (total != f.steps || f.checks.size() != f.steps / f.checkInterval ||
        (!f.poses.empty() && f.poses.size() != f.steps) || f.level.empty())
      __builtin_trap();
    replay::DecodeResult again = replay::Decode(replay::Encode(f));
    if (!again.file || again.file->steps != f.steps || again.file->runs.size() != f.runs.size() ||
        again.file->poses.size() != f.poses.size() || again.file->endHash != f.endHash)
      __builtin_trap();
  };
  std::string_view bytes = AsText(data, size);
  check(bytes);
  if (size < 16) return;
  std::string fixed(bytes);
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < fixed.size() - 8; ++i) h = (h ^ uint8_t(fixed[i])) * 1099511628211ull;
  for (int i = 0; i < 8; ++i) fixed[fixed.size() - 8 + size_t(i)] = char(uint8_t(h >> (8 * i)));
  check(fixed);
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
    {"replayFile", ReplayFileBytes},
};

}  // namespace km::fuzz
