#pragma once
// The "callImgArr" answer: a decimal index from 1, "_Nexa_", then a picture as base64 of
// a PNG or JPEG file (or nothing, for the default picture of that index).
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/host/picture.h"

namespace km::game {

using Sprite = std::shared_ptr<const host::Picture>;

struct PictureMessage {
  int index = 0;             // 1-based
  std::string_view picture;  // base64, possibly empty; points into the message text
};

// Nothing (with `error` set) without the separator or with an index that is no decimal
// number from 1. The range of the index is the receiver's to check. Like any split, a
// further separator ends the picture piece.
std::optional<PictureMessage> SplitPictureMessage(std::string_view text, std::string* error);

// Decodes a base64 picture; nullptr with `error` set when the text is no base64, the bytes
// no picture, or the picture larger than 4096 pixels a side. The pivot is the centre.
Sprite PictureFromBase64(std::string_view base64, std::string* error);

}  // namespace km::game
