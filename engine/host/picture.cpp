/*
 * Turns PNG or JPEG bytes into tightly packed RGBA pixels, and converts between bytes and base64
 * text. DecodePicture first reads the size from the file header by hand and refuses anything too
 * large, so the image library never starts on a picture over the limit. It then decodes, converts
 * to one pixel format and copies the rows out, freeing each SDL object on the way.
 */
#include "engine/host/picture.h"

#include <mutex>

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>

#include <cstring>

namespace km::host {

namespace {
uint32_t BigEndian32(const unsigned char* p) {
  // Each byte is widened before its shift, since a high byte moved by 24 would overflow a signed
  // int. 00 00 02 80 gives 640.
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

bool PeekPng(std::string_view b, int& w, int& h) {
  static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The size fields end at byte 24, so this one length test covers every read below.
  if (b.size() < 24 || std::memcmp(b.data(), kSig, 8) != 0) return false;
  auto* p = reinterpret_cast<const unsigned char*>(b.data());
  if (std::memcmp(p + 12, "IHDR", 4) != 0) return false;
  uint32_t uw = BigEndian32(p + 16), uh = BigEndian32(p + 20);
  // A larger value would turn negative as an int.
  if (uw > 0x7fffffff || uh > 0x7fffffff) return false;
  w = int(uw), h = int(uh);
  return true;
}

// Walks the JPEG markers to the first start-of-frame.
bool PeekJpeg(std::string_view b, int& w, int& h) {
  auto* p = reinterpret_cast<const unsigned char*>(b.data());
  size_t n = b.size();
  if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return false;
  size_t i = 2;
  while (i + 4 <= n) {
    if (p[i] != 0xFF) return false;
    unsigned char m = p[i + 1];
    if (m == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    // These markers stand alone; reading a length after them would take picture data for a size.
    if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
      i += 2;
      continue;
    }
    size_t len = (size_t(p[i + 2]) << 8) | p[i + 3];
    // The length counts its own two bytes, so less than 2 is malformed. A segment at 2 with length
    // 16 puts the next marker at 2 + 2 + 16 = 20.
    if (len < 2) return false;
    // C4, C8 and CC lie in the same range but do not start a frame, so they are skipped by length.
    bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (sof) {
      if (i + 9 > n) return false;
      // Height comes before width here, the reverse of PNG. Bytes 02 D0 give 720.
      h = (int(p[i + 5]) << 8) | p[i + 6];
      w = (int(p[i + 7]) << 8) | p[i + 8];
      return true;
    }
    if (m == 0xD9 || m == 0xDA) return false;  // end or scan before any frame
    i += 2 + len;
  }
  return false;
}

int Sextet(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

void SetError(std::string* error, std::string what) {
  if (error) *error = std::move(what);
}
}  // namespace

// On failure `width` and `height` keep the values they had.
bool PeekPictureSize(std::string_view bytes, int& width, int& height) {
  return PeekPng(bytes, width, height) || PeekJpeg(bytes, width, height);
}

std::shared_ptr<Picture> DecodePicture(std::string_view bytes, std::string* error) {
  int w = 0, h = 0;
  if (!PeekPictureSize(bytes, w, h)) {
    SetError(error, "not a PNG or JPEG picture");
    return nullptr;
  }
  if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide) {
    SetError(error,
             fmt::format("picture of {} x {} refused (at most {} a side)", w, h, kMaxPictureSide));
    return nullptr;
  }
  // The decoders' one-time set-up, before any thread decodes (the ad pictures are decoded
  // on the downloads' thread, the SDK's pictures on the main one).
  static std::once_flag formats;
  std::call_once(formats, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  if (!rw) {
    SetError(error, std::string("cannot read the picture: ") + SDL_GetError());
    return nullptr;
  }
  // The 1 hands `rw` over to be closed, on failure too, so no path below frees it.
  SDL_Surface* loaded = IMG_Load_RW(rw, 1);
  if (!loaded) {
    SetError(error, std::string("picture does not decode: ") + IMG_GetError());
    return nullptr;
  }
  // On a little-endian machine this packed format lies in memory as R, G, B, A.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    SetError(error, std::string("picture does not convert: ") + SDL_GetError());
    return nullptr;
  }
  // The decoder works out the size for itself, so its result is held to the limits again before it
  // sizes the buffer.
  if (rgba->w <= 0 || rgba->h <= 0 || rgba->w > kMaxPictureSide || rgba->h > kMaxPictureSide) {
    SDL_FreeSurface(rgba);
    SetError(error, "picture size does not match its header");
    return nullptr;
  }
  auto pic = std::make_shared<Picture>();
  pic->width = rgba->w;
  pic->height = rgba->h;
  pic->rgba.resize(size_t(pic->width) * pic->height * 4);
  SDL_LockSurface(rgba);
  // Copied row by row because `pitch` may be wider than width * 4.
  for (int y = 0; y < pic->height; ++y)
    std::memcpy(pic->rgba.data() + size_t(y) * pic->width * 4,
                static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch,
                size_t(pic->width) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return pic;
}

// Collects six bits per character and emits a byte once eight are there. "TQ==" gives 19 and 16,
// twelve bits holding 1232; 1232 >> 4 is 77, 'M', and the four left over are ignored. On false,
// `out` may hold the bytes decoded so far.
bool DecodeBase64(std::string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size() / 4 * 3 + 3);
  uint32_t acc = 0;
  int bits = 0;
  size_t pads = 0;
  for (unsigned char c : text) {
    if (c == '\n' || c == '\r' || c == ' ' || c == '\t') continue;
    if (c == '=') {
      ++pads;
      continue;
    }
    if (pads) return false;  // data after padding
    int v = Sextet(c);
    if (v < 0) return false;
    acc = (acc << 6) | uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(char((acc >> bits) & 0xFF));
    }
  }
  // A lone sextet cannot carry a byte; more than two pads is no base64.
  if (bits >= 6 || pads > 2) return false;
  return true;
}

std::string EncodeBase64(std::string_view bytes) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The uint8_t casts stop a negative char from spreading its sign bits over its neighbours.
    // "Man" is 0x4D616E, split into 19, 22, 5, 46: "TWFu".
    uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) |
                 uint8_t(bytes[i + 2]);
    out += kAlphabet[v >> 18], out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63], out += kAlphabet[v & 63];
  }
  // One byte left over gives two characters and "==", two give three and "="; the absent bytes
  // count as zero bits.
  if (size_t rest = bytes.size() - i) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (rest == 2) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    out += kAlphabet[v >> 18], out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace km::host
