/*
 * Checks the traffic between the game and its host, and the decoding of pictures and base64 text.
 * Incoming messages are queued by Deliver and handed to the named entity's components during
 * Engine::Frame, so the tests look at the receiver before and after a frame. Outgoing commands go
 * through Activity::Call to the backend set on the engine's bridge, which also keeps its own
 * record. The picture tests build their input with SDL_image, so no image files are needed.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/host/activity.h"
#include "tests/engine/host/inbox.h"
#include "engine/host/picture.h"

namespace km::host {
namespace {

constexpr double kFrame = 1.0 / 60.0;

using test::Inbox;

// Stands in for the native side and keeps each command in call order; the test shares ownership,
// so it can read the calls after handing the backend over.
class Recorder : public ActivityBackend {
 public:
  std::vector<SentCommand> calls;
  void Call(const std::string& m, const std::string& t) override { calls.push_back({m, t}); }
};

TEST(HostMessages, ArriveBetweenFramesInOrderAndUnknownTargetsAreDropped) {
  Engine engine;
  LogCapture log;
  auto* inbox = engine.CreateEntity("Receiver")->AddComponent<Inbox>();
  Deliver("Receiver", "answer", "one");
  // The undeliverable message sits between two good ones, to show that it is logged and does not
  // hold up the one behind it.
  Deliver("Nobody", "answer", "lost");
  Deliver("Receiver", "failure", "two");
  EXPECT_TRUE(inbox->got.empty()) << "nothing reaches the receiver before the frame";
  engine.Frame(kFrame);
  EXPECT_EQ(inbox->got, (std::vector<std::string>{"answer:one", "failure:two"}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "missing entity 'Nobody'"));
  engine.Frame(kFrame);
  EXPECT_EQ(inbox->got.size(), 2u) << "each message is handed out once";
}

// A message queued while messages are handed out waits for the next frame.
TEST(HostMessages, MessagesSentByAHandlerWaitForTheNextFrame) {
  // Only "ping" sends a reply, so the exchange ends after "pong" and the count stops at 2.
  class Echo : public Component {
   public:
    int seen = 0;
    bool OnMessage(const std::string& method, const std::string&) override {
      ++seen;
      if (method == "ping") Deliver("Echo", "pong", "");
      return true;
    }
  };
  Engine engine;
  auto* echo = engine.CreateEntity("Echo")->AddComponent<Echo>();
  Deliver("Echo", "ping", "");
  engine.Frame(kFrame);
  EXPECT_EQ(echo->seen, 1);
  engine.Frame(kFrame);
  EXPECT_EQ(echo->seen, 2);
}

TEST(HostActivity, CommandsReachTheBackendAndAreRecorded) {
  Engine engine;
  auto rec = std::make_shared<Recorder>();
  HostBridge::Of(engine).SetBackend(rec);
  Activity::Call("show", "101");
  Activity::Call("ready", "");
  // Stops the test on a wrong count, since the lines below index into the list.
  ASSERT_EQ(rec->calls.size(), 2u);
  EXPECT_EQ(rec->calls[0].method, "show");
  EXPECT_EQ(rec->calls[0].text, "101");
  ASSERT_EQ(HostBridge::Of(engine).Sent().size(), 2u);
  EXPECT_EQ(HostBridge::Of(engine).Sent()[1].method, "ready");
}

// ------------------------------------------------------------------ pictures

std::string EncodePicture(int w, int h, bool jpeg) {
  // On a little-endian machine this packed format lies in memory as red, green, blue, alpha, the
  // byte order written below.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
  auto* px = static_cast<uint8_t*>(s->pixels);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Rows are stepped by pitch, which may be larger than w * 4. The colours wrap past 255 from
      // a coordinate of 7 on (7 * 40 = 280 becomes 24), so the callers keep their pictures small.
      uint8_t* p = px + y * s->pitch + x * 4;
      p[0] = uint8_t(x * 40), p[1] = uint8_t(y * 40), p[2] = 200, p[3] = 255;
    }
  std::string out;
  // SDL_TRUE hands the temporary file to the stream, and closing the stream closes the file. The
  // savers get 0 for their free flag, so the stream stays open to be read back.
  SDL_RWops* rw = SDL_RWFromFP(tmpfile(), SDL_TRUE);
  if (jpeg)
    IMG_SaveJPG_RW(s, rw, 0, 90);
  else
    IMG_SavePNG_RW(s, rw, 0);
  // The position after saving is taken as the encoded size, so it must be read before seeking back
  // to the start.
  Sint64 n = SDL_RWtell(rw);
  out.resize(size_t(n));
  SDL_RWseek(rw, 0, RW_SEEK_SET);
  SDL_RWread(rw, out.data(), 1, size_t(n));
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return out;
}

TEST(HostPicture, DecodesPngAndJpegWithTheirSizeAndPixels) {
  for (bool jpeg : {false, true}) {
    SCOPED_TRACE(jpeg ? "jpeg" : "png");
    std::string bytes = EncodePicture(5, 3, jpeg);
    ASSERT_FALSE(bytes.empty());
    std::string error;
    auto pic = DecodePicture(bytes, &error);
    ASSERT_TRUE(pic) << error;
    EXPECT_EQ(pic->width, 5);
    EXPECT_EQ(pic->height, 3);
    ASSERT_EQ(pic->rgba.size(), 5u * 3 * 4);
    // JPEG is lossy, so exact pixel values are compared for PNG alone. Pixel (4, 2) starts at byte
    // (2 * 5 + 4) * 4 = 56 of 60, the last one in the picture.
    if (!jpeg) {
      // pixel (4, 2): red 160, green 80, blue 200
      const uint8_t* p = &pic->rgba[(2 * 5 + 4) * 4];
      EXPECT_EQ(p[0], 160);
      EXPECT_EQ(p[1], 80);
      EXPECT_EQ(p[2], 200);
      EXPECT_EQ(p[3], 255);
    }
  }
}

TEST(HostPicture, RefusesWhatIsNoPictureOrTooLargeBeforeDecoding) {
  std::string png = EncodePicture(2, 2, false);
  // In a PNG the width is a big-endian number at bytes 16 to 19, after the signature and the first
  // chunk's length and type; 0x1388 is 5000.
  std::string huge = png;
  // The header says 5000 x 2: refused without decoding a pixel.
  huge[16] = 0, huge[17] = 0, huge[18] = 0x13, huge[19] = char(0x88);
  // The first half still holds the PNG signature, so this input gets past the format check and
  // fails in the decoder instead.
  std::string truncated = png.substr(0, png.size() / 2);
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"empty", "", "not a PNG or JPEG"},
      {"text", "hello, picture", "not a PNG or JPEG"},
      {"too wide", huge, "at most 4096"},
      {"truncated", truncated, "does not decode"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_EQ(DecodePicture(c.bytes, &error), nullptr);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(HostBase64, DecodesTheStandardAlphabetAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool ok;
    const char* bytes;
  } cases[] = {
      {"", true, ""},
      {"TWFu", true, "Man"},
      {"TWE=", true, "Ma"},
      {"TQ==", true, "M"},
      {"TQ", true, "M"},            // padding left out
      {"TW\r\nFu\n", true, "Man"},  // line breaks of wrapped encoders
      {"TW-u", false, ""},          // URL-safe alphabet is not ours
      {"TWFuT", false, ""},         // a dangling sextet
      {"TQ==TQ==", false, ""},      // data after padding
      {"T\xc3\xa9st", false, ""},   // non-ASCII
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    EXPECT_EQ(DecodeBase64(c.text, out), c.ok);
    // The output is compared only on success; what a refused text leaves in it is not laid down
    // here.
    if (c.ok) {
      EXPECT_EQ(out, c.bytes);
    }
  }
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(char(i));
  // Lengths 250 to 254 leave 1, 2, 0, 1 and 2 bytes in the last group of three, so each form of
  // padding is covered, with zero and high bytes in the data.
  for (size_t n = 0; n < 5; ++n) {
    std::string back;
    ASSERT_TRUE(DecodeBase64(EncodeBase64(all.substr(0, 250 + n)), back));
    EXPECT_EQ(back, all.substr(0, 250 + n));
  }
}

}  // namespace
}  // namespace km::host
