// Picture downloads of the native-ad views against a real HTTP server on 127.0.0.1 started
// by the test (tests/fixtures/ad_picture_server.py) and ended by its process id: a picture
// downloaded and shown, and each way a download fails ending with its error line, the slot
// empty and the ad still shown.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <any>
#include <atomic>
#include <chrono>
#include <functional>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/host/picture.h"
#include "engine/net/curl_library.h"
#include "engine/net/http_fetch.h"
#include "game/bridge/ad_canvas_icon_info.h"
#include "game/bridge/ad_canvas_info.h"
#include "game/bridge/ad_records.h"
#include "game/bridge/desktop_native_ads.h"
#include "tests/game/bridge/bridge_fixture.h"

namespace km::game::testing {
namespace {

// The fixture server, running while the object lives.
class PictureServer {
 public:
  PictureServer() {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      execlp("python3", "python3", KM_TEST_DIR "/fixtures/ad_picture_server.py", (char*)nullptr);
      _exit(127);
    }
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    if (f && fscanf(f, "%d", &port_) != 1) port_ = 0;
    if (f) fclose(f);
  }
  ~PictureServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  int port() const { return port_; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

class AdDownloads : public BridgeTest {
 protected:
  void SetUp() override {
    // Short times so the server that never answers ends the test quickly.
    engine.Service<AdDownloadLimits>().limits.totalTimeoutMs = 1500;
    engine.Service<AdDownloadLimits>().limits.connectTimeoutMs = 1000;
    BridgeTest::SetUp();
    full = engine.FindObjectOfType<ADCanvasInfo>(true);
    ASSERT_NE(full, nullptr);
    ASSERT_GT(server.port(), 0) << "the fixture server did not start";
  }
  // Frames until the view has no download on its way (at most ~5 s).
  void Settle() {
    for (int i = 0; i < 1000 && full->PendingDownloads() > 0; ++i) {
      engine.Frame(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(full->PendingDownloads(), 0u);
  }
  void ShowBigPicture(const std::string& address) {
    Send("callNaviteData", R"({"code":200,"adList":[{"adId":"d1","creativeType":2,"imgUrlList":[")" +
                               address + R"("]}]})");
  }
  PictureServer server;
  ADCanvasInfo* full = nullptr;
};

TEST_F(AdDownloads, APictureIsDownloadedAndShown) {
  ShowBigPicture(server.Url("/pic.png"));
  EXPECT_TRUE(log.Contains("开始加载图片"));
  EXPECT_TRUE(log.Contains("请求中"));
  Settle();
  EXPECT_TRUE(log.Contains("True请求完毕"));
  EXPECT_TRUE(log.Contains("图片加载完成8x6"));
  EXPECT_EQ(full->AdImage->sprite.path, "ad-picture/full/0");
  EXPECT_TRUE(full->NativeAd->ActiveInHierarchy());
}

TEST_F(AdDownloads, EachFailureLogsLeavesTheSlotEmptyAndKeepsTheAd) {
  struct Case {
    std::string address;
    const char* line;  // part of the error line
  } cases[] = {
      {server.Url("/missing"), "HTTP status 404"},
      {server.Url("/reset"), "-----------------"},
      {server.Url("/hang"), "-----------------"},
      {server.Url("/big"), "the body is larger than the cap"},
      {server.Url("/loop"), "-----------------"},
      {server.Url("/toftp"), "-----------------"},
      {"file:///etc/passwd", "only http and https addresses are fetched"},
      {"ftp://127.0.0.1/pic.png", "only http and https addresses are fetched"},
      {server.Url("/notpic"), "the picture cannot be read"},
      {server.Url("/huge.png"), "the picture cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    log.Clear();
    ShowBigPicture(c.address);
    Settle();
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.line));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "-----------------"));
    EXPECT_FALSE(log.Contains("图片加载完成"));
    EXPECT_TRUE(full->AdImage->sprite.Empty());
    EXPECT_TRUE(full->NativeAd->ActiveInHierarchy());
  }
}

TEST_F(AdDownloads, APictureArrivingAfterANewerAdIsDropped) {
  ShowBigPicture(server.Url("/slow.png"));
  // A newer ad with no picture before the first picture arrives.
  Send("callNaviteData", R"({"code":200,"adList":[{"adId":"d2","creativeType":5}]})");
  Settle();
  EXPECT_TRUE(full->AdImage->sprite.Empty());
  EXPECT_EQ(full->adId, "d2");
}

// Whatever ends the ad while its picture is on the way (the SDK's close, the player's close,
// a newer ad), the picture is dropped when it arrives; left alone, the same picture lands.
TEST_F(AdDownloads, APictureArrivingAfterItsAdEndedIsDropped) {
  struct Case {
    const char* what;
    std::function<void()> end;  // nothing: the control, the ad stays
  } cases[] = {
      {"nothing", nullptr},
      {"the SDK's close", [&] { Send("hideNavite", ""); }},
      {"the player's close", [&] { full->onNativeClose(); }},
      {"a newer ad of the same form",
       [&] { ShowBigPicture(server.Url("/missing.png")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShowBigPicture(server.Url("/slow.png"));
    ASSERT_EQ(full->PendingDownloads(), 1u);
    if (c.end) c.end();
    Settle();
    EXPECT_EQ(full->AdImage->sprite.Empty(), bool(c.end));
  }
}

TEST_F(AdDownloads, TheMiniIconArrivingAfterTheIconAdEndedIsDropped) {
  auto* icon = engine.FindObjectOfType<ADCanvasIconInfo>(true);
  ASSERT_NE(icon, nullptr);
  auto showMini = [&] {
    Send("callIconNaviteData", R"({"code":200,"adList":[{"adId":"m1","creativeType":5,"icon":")" +
                                   server.Url("/slow.png") + R"("}],"icon":{"type":2}})");
  };
  auto settle = [&] {
    for (int i = 0; i < 1000 && icon->PendingDownloads() > 0; ++i) {
      engine.Frame(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(icon->PendingDownloads(), 0u);
  };
  for (bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed by the SDK" : "left shown");
    showMini();
    ASSERT_EQ(icon->PendingDownloads(), 1u);
    if (closed) Send("hideIconNavite", "");
    settle();
    EXPECT_EQ(icon->Icon_miniAdImage->sprite.Empty(), closed);
    EXPECT_EQ(icon->Icon_miniAD->ActiveInHierarchy(), !closed);
  }
}

// The transfer and its off-frame step go on while nobody polls: after a wait longer than the
// slow picture takes, one poll answers it, and the step ran on another thread.
TEST(HttpFetch, TransfersAndTheirStepRunOutsideThePolls) {
  PictureServer server;
  ASSERT_GT(server.port(), 0);
  net::HttpFetcher fetcher;
  std::atomic<bool> stepOnOtherThread{false};
  const std::thread::id caller = std::this_thread::get_id();
  net::FetchResult got;
  int answers = 0;
  fetcher.Get(
      server.Url("/slow.png"), [&](net::FetchResult r) { got = std::move(r), ++answers; },
      [&](net::FetchResult& r) {
        stepOnOtherThread = std::this_thread::get_id() != caller;
        r.product = r.body.size();
      });
  EXPECT_EQ(fetcher.Pending(), 1u);
  // The slow picture comes after 0.3 s; wait (without polling) until it must have come.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(answers, 0) << "answers come only from a poll";
  fetcher.Poll();
  ASSERT_EQ(answers, 1);
  EXPECT_TRUE(got.ok) << got.error;
  EXPECT_TRUE(stepOnOtherThread);
  EXPECT_EQ(std::any_cast<size_t>(got.product), got.body.size());
  EXPECT_EQ(fetcher.Pending(), 0u);
}

bool CurlInMemory() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("libcurl") != std::string::npos) return true;
  return false;
}

// libcurl (and the TLS, Kerberos and LDAP libraries it brings) is not in memory until a
// request is actually made: not at start-up, not for a fetcher, nor for requests refused
// before a transfer (offline, or not http). The first real one opens it and is answered.
TEST(HttpFetch, LibcurlIsOpenedOnlyByTheFirstRealRequest) {
  PictureServer server;
  ASSERT_GT(server.port(), 0);
  const bool fresh = !net::CurlOpenTried();  // no earlier test in this process opened it
  if (fresh) EXPECT_FALSE(CurlInMemory()) << "libcurl is loaded before any request";
  std::vector<net::FetchResult> got;
  auto keep = [&](net::FetchResult r) { got.push_back(std::move(r)); };
  net::FetchLimits offline;
  offline.offline = true;
  net::HttpFetcher refusing(offline);
  refusing.Get(server.Url("/pic.png"), keep);
  net::HttpFetcher fetcher;
  fetcher.Get("ftp://127.0.0.1/pic.png", keep);
  refusing.Poll();
  fetcher.Poll();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_FALSE(got[0].ok);
  EXPECT_FALSE(got[1].ok);
  if (fresh) EXPECT_FALSE(CurlInMemory()) << "a refused request loaded libcurl";
  fetcher.Get(server.Url("/pic.png"), keep);
  for (int i = 0; i < 500 && got.size() < 3; ++i) {
    fetcher.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(got.size(), 3u);
  EXPECT_TRUE(got[2].ok) << got[2].error;
  EXPECT_FALSE(got[2].body.empty());
  EXPECT_TRUE(CurlInMemory());
}

// An offline fetcher answers every address, a live local one included, with a refusal at
// the next poll and never starts a transfer (its off-frame step never runs).
TEST(HttpFetch, AnOfflineFetcherRefusesEveryAddress) {
  PictureServer server;
  ASSERT_GT(server.port(), 0);
  net::FetchLimits limits;
  limits.offline = true;
  net::HttpFetcher fetcher(limits);
  std::vector<net::FetchResult> got;
  bool stepRan = false;
  for (const std::string& url : {server.Url("/pic.png"), std::string("https://example.org/a.png")})
    fetcher.Get(url, [&](net::FetchResult r) { got.push_back(std::move(r)); },
                [&](net::FetchResult&) { stepRan = true; });
  fetcher.Poll();
  ASSERT_EQ(got.size(), 2u);
  for (const auto& r : got) {
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
    EXPECT_NE(r.error.find("offline"), std::string::npos) << r.error;
  }
  EXPECT_FALSE(stepRan);
  EXPECT_EQ(fetcher.Pending(), 0u);
}

TEST(HttpFetch, OnlyHttpAndHttpsAddressesAreFetchable) {
  for (const char* ok : {"http://a", "HTTPS://example.org/x.png", "http://127.0.0.1:8/p"})
    EXPECT_TRUE(net::IsFetchableAddress(ok)) << ok;
  for (const char* bad : {"", "http://", "https:///x", "file:///etc/passwd", "ftp://x/y",
                          "gopher://x", "javascript:alert(1)", "/etc/passwd", "httpx://a"})
    EXPECT_FALSE(net::IsFetchableAddress(bad)) << bad;
}

}  // namespace
}  // namespace km::game::testing

namespace km::game::testing {
namespace {

// The stand-in offers each sample form; its pictures come over its own loopback address.
TEST_F(AdDownloads, TheDesktopStandInOffersSampleAdsWithTheirPictures) {
  for (const std::string& form : NativeAdSampleForms()) {
    SCOPED_TRACE(form);
    ASSERT_TRUE(OfferNativeAdSample(engine, form));
    engine.Frame(1.0 / 60);
    Settle();
    ADCanvasIconInfo* icon = engine.FindObjectOfType<ADCanvasIconInfo>(true);
    for (int i = 0; i < 1000 && icon->PendingDownloads() > 0; ++i) {
      engine.Frame(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(icon->PendingDownloads(), 0u);
    if (form == "icon") {
      EXPECT_TRUE(icon->Icon_miniAD->ActiveInHierarchy());
      EXPECT_FALSE(icon->Icon_miniAdImage->sprite.Empty());
    } else if (form == "icon-card") {
      EXPECT_TRUE(icon->Icon_NativeAd->ActiveInHierarchy());
      EXPECT_FALSE(icon->Icon_AdSmallImage->sprite.Empty());
    } else {
      EXPECT_TRUE(full->NativeAd->ActiveInHierarchy());
      if (form == "big" || form == "big-jpeg") EXPECT_FALSE(full->AdImage->sprite.Empty());
      if (form == "three")
        for (auto& e : full->AdThreeImages) EXPECT_FALSE(e->GetComponent<Image>()->sprite.Empty());
    }
  }
  EXPECT_FALSE(log.Contains(LogLevel::Error, "-----------------"));
  EXPECT_FALSE(OfferNativeAdSample(engine, "nonsense"));
}

// The JPEG sample's picture is served as a JPEG (the build made it from its PNG), decodes
// whole, and lands in the full card's big picture.
TEST_F(AdDownloads, TheJpegSampleComesAsAJpegAndIsShown) {
  auto sample = NativeAdSampleOf(engine, "big-jpeg");
  ASSERT_TRUE(sample);
  auto record = ParseNativeAdData(sample->record);
  ASSERT_TRUE(record && !record->adList.empty() && !record->adList[0].imgUrlList.empty());
  const std::string address = record->adList[0].imgUrlList[0];
  EXPECT_NE(address.find(".jpg"), std::string::npos) << address;

  net::HttpFetcher fetcher;
  net::FetchResult got;
  bool answered = false;
  fetcher.Get(address, [&](net::FetchResult r) { got = std::move(r), answered = true; });
  for (int i = 0; i < 1000 && !answered; ++i) {
    fetcher.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(answered);
  ASSERT_TRUE(got.ok) << got.error;
  ASSERT_GE(got.body.size(), 3u);
  EXPECT_EQ(got.body.substr(0, 3), std::string("\xFF\xD8\xFF")) << "a JPEG file";
  std::string error;
  auto picture = host::DecodePicture(got.body, &error);
  ASSERT_TRUE(picture) << error;
  EXPECT_EQ(picture->width, 1160);
  EXPECT_EQ(picture->height, 500);

  ASSERT_TRUE(OfferNativeAdSample(engine, "big-jpeg"));
  engine.Frame(1.0 / 60);
  Settle();
  EXPECT_TRUE(full->NativeAd->ActiveInHierarchy());
  EXPECT_TRUE(full->AdImageGroup->ActiveInHierarchy());
  EXPECT_FALSE(full->AdImage->sprite.Empty());
  EXPECT_TRUE(log.Contains("图片加载完成1160x500"));
}

}  // namespace
}  // namespace km::game::testing
