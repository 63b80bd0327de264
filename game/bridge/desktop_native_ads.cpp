/*
 * Builds JSON records of sample native ads and serves their pictures from memory over a small HTTP
 * server on the loopback address. A record carries picture addresses, not bytes, so the server has
 * to be up before the record is made: NativeAdSampleOf starts it on first use, keeps it in an
 * engine service and passes it to MakeNativeAdSample. The server thread handles one connection at
 * a time from a map that is filled before the thread starts. A sample then goes straight to the
 * receiver through OfferNativeAdSample, or into the answer queue of DesktopSdk, which calls
 * NativeAdSampleOf itself.
 */
#include "game/bridge/desktop_native_ads.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/assets/resources.h"
#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/core/log_quote.h"
#include "engine/host/activity.h"
#include "engine/core/scenario.h"
#include "game/bridge/client_ide.h"
#include "game/bridge/desktop_sdk.h"
#include "game/locale/current_language.h"

namespace km::game {

// Shared by the owner and the server thread. `files` is not changed once the thread runs, so it is
// read without a lock; `stop` is atomic because the destructor sets it while Run reads it.
struct LoopbackPictureServer::State {
  int listener = -1;
  std::atomic<bool> stop{false};
  std::map<std::string, std::string> files;
  std::thread thread;
};

std::unique_ptr<LoopbackPictureServer> LoopbackPictureServer::Start(
    std::vector<std::pair<std::string, std::string>> files) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never reachable from outside
  // Port 0 lets the system choose a free port. getsockname below reads the choice back into
  // `addr`; without it Url could not name the port.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  // The order counts: bind fixes the port that getsockname reports. The first failure skips the
  // rest, and the socket is closed before returning.
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 128) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    close(fd);
    return nullptr;
  }
  std::unique_ptr<LoopbackPictureServer> s(new LoopbackPictureServer);
  s->state_ = std::make_unique<State>();
  s->state_->listener = fd;
  // When a path occurs twice, the later entry replaces the earlier one.
  for (auto& [path, bytes] : files) s->state_->files[path] = std::move(bytes);
  s->port_ = ntohs(addr.sin_port);
  // Started last, because Run uses the listener and the files at once. The raw pointer stays valid
  // when the unique_ptr moves to the caller, and the destructor joins the thread before the object
  // goes.
  s->state_->thread = std::thread([p = s.get()] { p->Run(); });
  return s;
}

// An idle Run notices `stop` within its 100 ms poll, while a connection in progress is finished
// first, so destruction can take a moment. The listener is closed after the join, so Run does not
// poll a closed descriptor.
LoopbackPictureServer::~LoopbackPictureServer() {
  if (!state_) return;
  state_->stop = true;
  if (state_->thread.joinable()) state_->thread.join();
  close(state_->listener);
}

// `path` is appended as it is and must bring its leading slash, as the keys of kPictures do.
std::string LoopbackPictureServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackPictureServer::Run() {
  while (!state_->stop) {
    pollfd p{state_->listener, POLLIN, 0};
    // The timeout brings the loop back to `stop` about ten times a second. Waiting in accept
    // instead would block the destructor's join until some client connected.
    if (poll(&p, 1, 100) <= 0) continue;
    int c = accept4(state_->listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) continue;
    // One request line is enough: "GET /path HTTP/1.x". Headers are read and ignored.
    std::string request;
    char buf[1024];
    // Reading on to the blank line matters although the headers are unused: closing a socket with
    // unread input can reset the connection and lose the reply. The size is tested before a read,
    // so the text can reach 8191 + 1024 = 9215 bytes.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 8192) {
      pollfd q{c, POLLIN, 0};
      // A client silent for a second ends the reading, not the connection. If its first line was
      // complete, it still gets its file.
      if (poll(&q, 1, 1000) <= 0) break;
      ssize_t n = recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      request.append(buf, size_t(n));
    }
    std::string path;
    // In "GET /one.png HTTP/1.0" the path starts at 4 and the next space is at 12, so 8 characters
    // are taken. Another method leaves the path empty.
    if (request.rfind("GET ", 0) == 0) {
      size_t end = request.find(' ', 4);
      if (end != std::string::npos) path = request.substr(4, end - 4);
    }
    auto it = state_->files.find(path);
    std::string reply;
    if (it == state_->files.end()) {
      reply = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    } else {
      bool jpeg = path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
      reply = std::string("HTTP/1.0 200 OK\r\nContent-Type: ") + (jpeg ? "image/jpeg" : "image/png") +
              "\r\nContent-Length: " +
              std::to_string(it->second.size()) + "\r\nConnection: close\r\n\r\n" + it->second;
    }
    // send may accept just part of a large picture, hence the loop. MSG_NOSIGNAL turns a client
    // that hung up into an error result; otherwise SIGPIPE could end the whole game.
    for (size_t sent = 0; sent < reply.size();) {
      ssize_t n = send(c, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += size_t(n);
    }
    close(c);
  }
}

namespace {

// Served path -> picture resource (a path's ending is its file's).
const std::pair<const char*, const char*> kPictures[] = {
    {"/big.png", "Pictures/default_loading"}, {"/small.png", "Pictures/AppIcon"},
    {"/one.png", "Pictures/coin"},            {"/two.png", "Pictures/energy"},
    {"/three.png", "Pictures/gift"},          {"/icon.png", "Pictures/AppIcon"},
    {"/photo.jpg", "Pictures/ad_photo"},  // made as a JPEG at build time
};

// The served bytes of an asset picture; empty (its address then answers 404) when it is
// missing or larger than a download may be.
std::string ReadPicture(const char* resource, const char* ending) {
  // Resource names carry no ending, so the one of the served path is used: "Pictures/ad_photo" is
  // looked for as ".jpg".
  auto file = Resources::FindFile(resource, {ending});
  if (!file) {
    Log::Error(std::string("desktop SDK: no picture '") + resource + "' to serve");
    return {};
  }
  std::string bytes, error;
  if (!ReadWholeFile(*file, kMaxSamplePictureBytes, bytes, error)) {
    Log::Error("desktop SDK: the picture '" + *file + "' " + error + "; it is not served");
    return {};
  }
  return bytes;
}

// Keeps the server between samples. The pointer is null before the first sample and after a failed
// start.
struct SampleServer : Service {
  std::unique_ptr<LoopbackPictureServer> server;
};

}  // namespace

// The order is also the turn order when "all" is chosen. A name added here needs a branch in
// MakeNativeAdSample, or its sample comes out as nothing.
const std::vector<std::string>& NativeAdSampleForms() {
  static const std::vector<std::string> forms = {"big",  "video", "small",     "three",
                                                 "text", "icon",  "icon-card", "big-jpeg"};
  return forms;
}

std::optional<NativeAdSample> MakeNativeAdSample(const std::string& form,
                                                 const LoopbackPictureServer* server) {
  // Without a server the addresses become empty texts but keep their number: "three" still lists
  // three entries.
  auto url = [&](const char* path) { return server ? server->Url(path) : std::string(); };
  int type = 0;
  std::vector<std::string> pictures;
  if (form == "big")
    type = 2, pictures = {url("/big.png")};
  else if (form == "big-jpeg")
    type = 2, pictures = {url("/photo.jpg")};
  else if (form == "video")
    type = 6, pictures = {url("/big.png")};
  else if (form == "small" || form == "icon-card")
    type = 7, pictures = {url("/small.png")};
  else if (form == "three")
    type = 8, pictures = {url("/one.png"), url("/two.png"), url("/three.png")};
  else if (form == "text" || form == "icon")
    type = 5;
  else
    return std::nullopt;
  // "icon-card" has the media of "small" but travels in the icon view's message.
  bool iconView = form == "icon" || form == "icon-card";
  // The texts an SDK would send for a player of this language.
  nlohmann::json item = {{"adId", "desktop-" + form},
                         {"title", ChooseText("红隼摩托：新赛道", "Kestrel Moto: new tracks")},
                         {"desc", ChooseText("骑遍峡谷关卡", "Ride the canyon levels")},
                         {"source", ChooseText("红隼", "Kestrel")},
                         {"clickBtnTxt", ChooseText("打开", "Open")},
                         {"creativeType", type},
                         {"imgUrlList", pictures},
                         {"icon", form == "icon" ? url("/icon.png") : ""}};
  // The layout tests ask for "icon", not for iconView, so "icon-card" keeps the card's size and
  // centre position. Its record differs from that of "small" in adId alone.
  nlohmann::json record = {
      {"code", 200},
      {"adList", {item}},
      {"config", {{"closeBgBtn", false}, {"isTest", true}, {"isTextBtn", true},
                  {"closeBtnWidth", form == "icon" ? 50 : 90}, {"closeBtnHeight", form == "icon" ? 50 : 90}, {"closePosX", 0}, {"closePosY", 0}}},
      // The mini icon bottom left, clear of the main menu's buttons; the card in the middle.
      {"icon", {{"type", form == "icon" ? 2 : 0},
                {"horizontal", form == "icon" ? "left" : "center"},
                {"vertical", form == "icon" ? "bottom" : "middle"},
                {"horizontal_num", form == "icon" ? 560 : 0},
                {"vertical_num", form == "icon" ? 20 : 0}}}};
  return NativeAdSample{iconView ? ClientIdeAnswer::callIconNaviteData : ClientIdeAnswer::callNaviteData,
                        record.dump()};
}

// Must agree with iconView in MakeNativeAdSample: DesktopSdk sorts its forms by this test, while
// the message name follows that one.
bool IsIconAdSample(const std::string& form) { return form == "icon" || form == "icon-card"; }

std::optional<NativeAdSample> NativeAdSampleOf(Engine& engine, const std::string& form) {
  auto& slot = engine.Service<SampleServer>();
  // A failed start leaves the pointer null, so the next sample tries again. The current record is
  // still made, with empty addresses.
  if (!slot.server) {
    std::vector<std::pair<std::string, std::string>> files;
    // Files are read once, when the server starts; later changes on disk do not show. Paths in
    // kPictures need a dot, since strrchr returns null without one.
    for (auto& [path, resource] : kPictures)
      files.emplace_back(path, ReadPicture(resource, std::strrchr(path, '.')));
    slot.server = LoopbackPictureServer::Start(std::move(files));
    if (!slot.server) Log::Error("desktop SDK: cannot open the loopback picture address");
  }
  auto sample = MakeNativeAdSample(form, slot.server.get());
  if (!sample) Log::Error("desktop SDK: no native-ad sample '" + form + "'");
  return sample;
}

bool OfferNativeAdSample(Engine& engine, const std::string& form) {
  auto sample = NativeAdSampleOf(engine, form);
  if (!sample) return false;
  Log::Info("desktop SDK: native ad '" + form + "'");
  DesktopSdk* sdk = DesktopSdk::Of(engine);
  host::HostBridge::Of(engine).Deliver(sdk ? sdk->settings().receiver : "ClientIdeMessage",
                                       sample->message, sample->record);
  return true;
}

// "big,icon" is cut at 3 into "big", then read from 4 to the end as "icon". An empty text or a
// trailing comma yields an empty form, which is unknown and fails the list. Repeated forms are
// kept and get more turns. "all" counts when it stands alone, not inside a list.
std::optional<std::vector<std::string>> ParseNativeAdForms(const std::string& text,
                                                           std::string& error) {
  if (text == "all") return NativeAdSampleForms();
  std::vector<std::string> forms;
  const auto& known = NativeAdSampleForms();
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    std::string form = text.substr(start, comma == std::string::npos ? comma : comma - start);
    if (std::find(known.begin(), known.end(), form) == known.end()) {
      error = "no native-ad form '" + Quote(form) + "' (big, video, small, three, text, icon, icon-card, big-jpeg or all)";
      return std::nullopt;
    }
    forms.push_back(form);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return forms;
}

namespace {
// Offers the sample whatever forms the settings list, so a scenario can show an ad without
// --native-ads.
ScenarioRegistrar nativeAd{
    "sdk-native-ad",
    "sdk-native-ad big|video|small|three|text|icon|icon-card|big-jpeg (the stand-in offers a sample native ad)",
    [](ScenarioContext& ctx, const auto& a) {
      ScenarioContext::Arity(a, 1, 1, "sdk-native-ad FORM");
      if (!OfferNativeAdSample(ctx.engine(), a[0]))
        ScenarioContext::Fail("no native-ad sample '" + a[0] + "'");
    }};
}  // namespace

}  // namespace km::game
