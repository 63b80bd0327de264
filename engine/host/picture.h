#pragma once
// A decoded picture in memory: RGBA rows from the top, with a pivot in unit coordinates.
// Pictures that come from outside (the SDK, files) pass through DecodePicture, which
// refuses anything larger than kMaxPictureSide on a side before it is decoded.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vec.h"

namespace km::host {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, top row first
  Vec2 pivot{0.5f, 0.5f};
};

constexpr int kMaxPictureSide = 4096;

// PNG or JPEG file bytes to a picture; nullptr with `error` set when they are not one, or
// the picture is empty or too large.
std::shared_ptr<Picture> DecodePicture(std::string_view bytes, std::string* error = nullptr);
// The width and height an encoded PNG or JPEG declares, read from its header only.
bool PeekPictureSize(std::string_view bytes, int& width, int& height);

// Standard base64 (RFC 4648, '+' and '/'); line breaks and blanks are skipped, padding is
// optional. False on any other character or a dangling sextet.
bool DecodeBase64(std::string_view text, std::string& out);
std::string EncodeBase64(std::string_view bytes);

}  // namespace km::host
