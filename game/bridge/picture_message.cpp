/*
 * Splits a picture answer into its index and base64 text, and turns such text into a sprite. The
 * two steps are separate: the split accepts an empty picture and leaves that case to the caller.
 */
#include "game/bridge/picture_message.h"

#include <charconv>

#include "game/bridge/client_ide.h"

namespace km::game {

std::optional<PictureMessage> SplitPictureMessage(std::string_view text, std::string* error) {
  static constexpr std::string_view kSeparator = kPictureSeparator;
  size_t at = text.find(kSeparator);
  if (at == std::string_view::npos) {
    if (error) *error = "no '_Nexa_' separator";
    return std::nullopt;
  }
  std::string_view index = text.substr(0, at);
  int v = 0;
  auto [end, ec] = std::from_chars(index.data(), index.data() + index.size(), v);
  // At most nine characters: "12" gives 12, while "0", "12x" and the ten characters "0000000001"
  // are refused.
  if (index.empty() || index.size() > 9 || ec != std::errc() ||
      end != index.data() + index.size() || v < 1) {
    if (error) *error = "the index is no number from 1";
    return std::nullopt;
  }
  // The text is split at every separator: the picture is the second piece, up to the next
  // separator if there is one.
  std::string_view rest = text.substr(at + kSeparator.size());
  // "3_Nexa_AB_Nexa_C" gives index 3 and picture "AB"; without a second separator, find returns
  // npos and substr keeps everything.
  return PictureMessage{v, rest.substr(0, rest.find(kSeparator))};
}

Sprite PictureFromBase64(std::string_view base64, std::string* error) {
  std::string bytes;
  if (!host::DecodeBase64(base64, bytes)) {
    if (error) *error = "the picture is no valid base64";
    return nullptr;
  }
  auto pic = host::DecodePicture(bytes, error);
  if (!pic) return nullptr;
  pic->pivot = {0.5f, 0.5f};
  return pic;
}

}  // namespace km::game
