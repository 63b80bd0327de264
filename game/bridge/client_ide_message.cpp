/*
 * Turns the text messages of the publisher SDK into calls on the game. OnMessage looks the method
 * name up in a table of member functions and passes the text on. Handlers that answer a request
 * take a waiting callback out of its slot and call it; the others find a view in the engine and
 * forward to it, load a scene or adapt the screen. OnCreate makes the first receiver the engine's
 * only one, and a later one destroys itself. Scene loads come in through a listener added in
 * OnStart, which records the camera size before adapting to the screen.
 */
#include "game/bridge/client_ide_message.h"

#include <fmt/format.h>

#include <charconv>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/host/log_text.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "game/bridge/bridge_views.h"
#include "engine/assets/json_text.h"
#include "game/bridge/client_ide.h"
#include "game/bridge/client_ide_system.h"
#include "game/bridge/screen_adaptation.h"

namespace km::game {

KM_REGISTER_COMPONENT(ClientIdeMessage);

namespace {
// One receiver per run, that is per engine.
struct ReceiverSlot : Service {
  Ref<ClientIdeMessage> receiver;
  float oldOrthographicSize = 0;
};
Ref<ClientIdeMessage>& InstanceRef(Engine& engine) {
  return engine.Service<ReceiverSlot>().receiver;
}

std::string Clip(const std::string& s) {
  return host::ClipForLog(s);
}

template <class T>
T* FindView(Engine& engine) {
  return engine.FindObjectOfType<T>(true);
}

// Accepts a whole text of one to nine digits. The length limit keeps the value within an int, as
// the largest is 999999999, and the end check refuses trailing characters: "30" gives 30, while
// "30s", " 30" and "-3" fail. On failure v may already have been written, so callers must not use
// it.
bool ParseWholeNumber(std::string_view s, int& v) {
  if (s.empty() || s.size() > 9) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size() && v >= 0;
}

using Handler = void (ClientIdeMessage::*)(const std::string&);
// Built on the first call and shared from then on. A message reaches its method only through an
// entry here, so a new one needs its name in ClientIdeAnswer, a method and a line in this table;
// without the line OnMessage reports the name as unknown.
const std::map<std::string, Handler, std::less<>>& Handlers() {
  using M = ClientIdeMessage;
  using A = ClientIdeAnswer;
  static const std::map<std::string, Handler, std::less<>> h = {
      {A::callMsg, &M::callMsg},
      {A::callFail, &M::callFail},
      {A::callChannel, &M::callChannel},
      {A::callRpkAdInfo, &M::callRpkAdInfo},
      {A::callImgArr, &M::callImgArr},
      {A::callBool, &M::callBool},
      {A::callYSVal, &M::callYSVal},
      {A::callAbPath, &M::callAbPath},
      {A::abMask, &M::abMask},
      {A::callAcceptOperate, &M::callAcceptOperate},
      {A::callNaviteData, &M::callNaviteData},
      {A::hideNavite, &M::hideNavite},
      {A::callIconNaviteData, &M::callIconNaviteData},
      {A::hideIconNavite, &M::hideIconNavite},
      {A::IconSetActive, &M::IconSetActive},
      {A::SetAutoVideoAd, &M::SetAutoVideoAd},
      {A::callSHowPP, &M::callSHowPP},
      {A::OpenPrivacyPolicy, &M::OpenPrivacyPolicy},
      {A::AdjustCanvasScalers, &M::AdjustCanvasScalers},
      {A::AgentVivoAd, &M::AgentVivoAd},
  };
  return h;
}
}  // namespace

ClientIdeMessage* ClientIdeMessage::Instance() {
  // Callers may ask when no engine is running, hence CurrentOrNull. A receiver that is already
  // marked destroyed but still referenced counts as none.
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return nullptr;
  ClientIdeMessage* r = InstanceRef(*engine).Get();
  return r && !r->IsDestroyed() ? r : nullptr;
}

// Unlike Instance, this needs a current engine. The reference points into the engine's service, so
// writing through it changes the recorded size for every later adaptation.
float& ClientIdeMessage::OldorthographicSize() {
  return Engine::Current().Service<ReceiverSlot>().oldOrthographicSize;
}

// The first four belong to ChannelFields, so a channel record read in full replaces them; width
// and height lie outside that swap and keep their values.
void ClientIdeMessage::VisitFields(FieldVisitor& v) {
  v.Field("showExit", showExit);
  v.Field("AGE", AGE);
  v.Field("SCIauthor", SCIauthor);
  v.Field("SCInumber", SCInumber);
  v.Field("width", width);
  v.Field("height", height);
}

void ClientIdeMessage::OnCreate() {
  ClientIdeMessage* existing = InstanceRef(engine()).Get();
  // A second receiver leaves before it creates views, resets fields or sends a command. Its
  // duplicate_ flag then keeps OnStart from subscribing and OnMessage from acting for as long as
  // the entity still exists.
  if (existing && !existing->IsDestroyed() && existing != this) {
    Log::Info("销毁自身");
    duplicate_ = true;
    Destroy(&entity());
    return;
  }
  Log::Info("赋值自身instance");
  InstanceRef(engine()) = Ref<ClientIdeMessage>(this);
  engine().KeepAcrossScenes(&entity());

  // A template that fails to load is logged and nothing more: the receiver goes on without it,
  // which is why the handlers below test their view or event handler for null.
  if (!Resources::Instantiate("Templates/DPrivacyPolicy", &entity()))
    Log::Error("没有添加隐私政策UI!");
  if (!Resources::Instantiate("Templates/NexaOperate", &entity()))
    Log::Error("cannot load the resource 'Templates/NexaOperate': no operate-event handler");
  // The two native-ad views live under the receiver for the whole run, like the handler.
  for (const char* view : {"Templates/ADCanvasInfo", "Templates/ADCanvasIconInfo"})
    if (!Resources::Instantiate(view, &entity()))
      Log::Error(std::string("cannot load the resource '") + view + "': no native-ad view");
  // So do the automatic video button and the ad mask, which the SDK addresses in any scene.
  for (const char* view : {"Templates/NexaAutomaticPollingAd", "Templates/NexaADMask"})
    if (!Resources::Instantiate(view, &entity()))
      Log::Error(std::string("cannot load the resource '") + view + "'");

  // showExit, AGE, SCIauthor and SCInumber are left out of this reset; they are the ChannelFields
  // members that VisitFields lists.
  initChannel = Channel::Null;
  mail.clear();
  showSideCard = showMail = moreGames = ysclBtn = showAdIcon = showLogout = false;
  platform = Platform::Null;
  safeSize = 0;

  // Sent last, when the slot names this receiver, its views are in place and the fields are reset.
  // An answer arriving during the call would thus find its receiver, and the reset could not wipe
  // what it brought.
  ClientIdeSystem::Control(std::string(ClientIde::Ready));
}

void ClientIdeMessage::OnStart() {
  if (duplicate_ || subscribed_) return;
  subscribed_ = true;
  // The listener is not removed in OnDestroy, so it holds a Ref and tests it at each scene load; a
  // captured raw pointer would dangle once the receiver is gone. The subscribed_ flag keeps a
  // repeated OnStart from adapting twice per load.
  Ref<ClientIdeMessage> self(this);
  engine().SceneLoaded().AddListener([self](Scene& scene) {
    if (ClientIdeMessage* r = self.Get(); r && !r->IsDestroyed()) r->OnSceneLoaded(scene);
  });
}

void ClientIdeMessage::OnDestroy() {
  auto& slot = InstanceRef(engine());
  // A duplicate is destroyed too, and it must not clear the reference to the receiver that stays
  // in service.
  if (slot.Get() == this) slot.Reset();
}

// The result tells whether the name is known, not whether the message had an effect: a duplicate
// receiver and an oversized text both return true.
bool ClientIdeMessage::OnMessage(const std::string& method, const std::string& text) {
  auto it = Handlers().find(method);
  if (it == Handlers().end()) return false;
  if (duplicate_) return true;
  // The limit itself still passes: 8 << 20 is 8388608 bytes, and one byte more is refused before
  // any handler runs.
  if (text.size() > kMaxMessageBytes) {
    Log::Error(fmt::format("message '{}' of {} bytes refused (at most {})", method, text.size(),
                           kMaxMessageBytes));
    return true;
  }
  (this->*(it->second))(text);
  return true;
}

// ---------------------------------------------------------------- rewarded videos

void ClientIdeMessage::callMsg(const std::string& text) {
  Log::Info("接收成功");
  // An empty success is no answer: the video's callback waits for the real one.
  if (text.empty()) return;
  if (auto cb = Action.Take()) cb(true);
}

// Shares the Action slot with callMsg, so the first of the two to arrive consumes the callback. An
// empty text counts here, unlike in callMsg, because a failure needs no details.
void ClientIdeMessage::callFail(const std::string& text) {
  Log::Info("err：" + Clip(text));
  if (auto cb = Action.Take()) cb(false);
}

// ---------------------------------------------------------------- configuration

// Found once and kept: the receiver's children include whole views (the policy details),
// too many to walk for every message.
OperateEventHandler* ClientIdeMessage::OperateHandler() const {
  if (OperateEventHandler* h = handler_.Get(); h && !h->IsDestroyed()) return h;
  // A search that finds nothing leaves handler_ null, so the next call searches again.
  handler_ = Ref<OperateEventHandler>(entity().GetComponentInChildren<OperateEventHandler>(true));
  return handler_.Get();
}

// A record replaces the configuration only when it is read in full: a refused one leaves
// every field as it was, and its answer still serves the oldest request, with the
// configuration held. Without an operate-event handler the entrance switches have nowhere
// to live; the rest of the record is kept and requests are served with no entrances.
void ClientIdeMessage::callChannel(const std::string& text) {
  OperateEventHandler* handler = OperateHandler();
  // An empty text changes nothing. The request below is served with the configuration held,
  // including whatever an earlier record put there.
  if (text.empty()) {
    Log::Info("使用默认参数");
  } else if (ReadChannelConfig(text, readFields_, readEntrance_)) {
    // The swap covers the ChannelFields base alone, leaving callbacks and design size untouched.
    // The scratch copy now holds the previous configuration, which does no harm since a full read
    // sets each key's field again, from its value or its default.
    std::swap(static_cast<ChannelFields&>(*this), readFields_);
    if (handler)
      std::swap(handler->entranceArr, readEntrance_);
    else if (!readEntrance_.empty())
      Log::Error("channel configuration: no operate-event handler, its entrance switches dropped");
  } else {
    Log::Error("channel configuration refused: the configuration held so far stays");
  }
  ServeChannel(handler);
}

// One answer serves one request, so two waiting requests need two "callChannel" messages. With
// none waiting, the configuration is kept and no ChannelObj is built.
void ClientIdeMessage::ServeChannel(OperateEventHandler* handler) {
  ChannelCallback cb = ActionCh.Take();
  if (!cb) return;
  cb(ChannelObj::From(*this, handler ? handler->entranceArr : std::vector<bool>()));
}

// The request is taken whether or not the text parses, and on failure its callback gets a default
// RpkADInfo. The reason for the refusal is logged as an error only if someone was waiting.
void ClientIdeMessage::callRpkAdInfo(const std::string& text) {
  std::string error;
  auto info = ParseRpkADInfo(text, &error);
  RpkAdCallback cb = ActionRpkAd.Take();
  if (!info) {
    Log::Info("未获取到参数");
    if (cb) Log::Error("ad parameters refused (" + error + "): the request gets empty ones");
  }
  if (cb) cb(info ? *info : RpkADInfo());
}

// The oldest request is served by every answer: a refused answer gives it no picture.
void ClientIdeMessage::callImgArr(const std::string& text) {
  PictureCallback cb = ActionIMG.Take();
  std::string error;
  auto msg = SplitPictureMessage(text, &error);
  if (!msg) {
    Log::Error("picture answer refused: " + error + "; the request gets no picture");
    if (cb) cb(nullptr);
    return;
  }
  // A picture in the message decides the answer, and the index then serves only the log. If
  // decoding fails the callback still runs, with an empty Sprite it has to test for.
  if (!msg->picture.empty()) {
    Sprite pic = PictureFromBase64(msg->picture, &error);
    if (!pic) Log::Error(fmt::format("picture answer {}: {}", msg->index, error));
    if (cb) cb(std::move(pic));
    return;
  }
  OperateEventHandler* handler = OperateHandler();
  size_t defaults = handler ? handler->DefaultPictureCount() : 0;
  if (size_t(msg->index) > defaults) {
    Log::Error(fmt::format(
        "picture answer refused: index {} outside the {} default pictures; the request gets "
        "no picture",
        msg->index, defaults));
    if (cb) cb(nullptr);
    return;
  }
  if (cb) cb(handler->DefaultPicture(size_t(msg->index)));
  Log::Info("没有自定义图片使用默认参数");
}

// The comparison is exact: "True", "1" and an empty text all answer false.
void ClientIdeMessage::callBool(const std::string& text) {
  if (auto cb = ActionBool.Take()) cb(text == "true");
}

// An empty text is logged but still delivered, so the callback must cope with "".
void ClientIdeMessage::callYSVal(const std::string& text) {
  if (text.empty()) Log::Info("没有接收到参数");
  if (auto cb = ActionString.Take()) cb(text);
}

void ClientIdeMessage::callAbPath(const std::string& text) {
  // A text carries the list as a JSON array of strings.
  std::string error;
  // Text that does not parse becomes a JSON null, which is no array and so takes the same refusal
  // path as a wrong type.
  auto j = ParseJson(text, error).value_or(nlohmann::json());
  std::vector<std::string> list;
  bool ok = j.is_array();
  if (ok)
    for (auto& e : j) {
      if (!e.is_string()) {
        ok = false;
        break;
      }
      list.push_back(e.get<std::string>());
    }
  TextListCallback cb = ActionAb.Take();
  if (!ok) {
    Log::Error("asset paths are not a JSON list of strings: '" + Clip(text) +
               "'; the request gets an empty list");
    // Drops what was collected before the bad element: for ["a", 1] the list already holds "a"
    // when 1 stops the loop, and the request gets an empty list. A plain [] is valid and gives an
    // empty list without an error.
    list.clear();
  }
  if (cb) cb(list);
}

// ---------------------------------------------------------------- views

void ClientIdeMessage::abMask(const std::string&) {
  if (auto* mask = FindView<AdMaskView>(engine())) mask->Hide();
}

void ClientIdeMessage::callAcceptOperate(const std::string& text) {
  OperateEventHandler* handler = OperateHandler();
  if (!handler) {
    Log::Error("operate event '" + Clip(text) + "' with no operate-event handler");
    return;
  }
  handler->AcceptOperate(text);
}

// The record is parsed before the view is looked up, so a bad one leaves the advertisement on
// display as it is.
void ClientIdeMessage::callNaviteData(const std::string& text) {
  Log::Info("接受到调用命令================>");
  auto record = ParseNativeAdData(text);
  if (!record) return Log::Info("原生加载失败");
  auto* view = FindView<NativeAdView>(engine());
  if (!view) return Log::Info("请添加广告预制体");
  view->showNativeAD(*record);
}

void ClientIdeMessage::hideNavite(const std::string&) {
  auto* view = FindView<NativeAdView>(engine());
  if (!view) return Log::Info("请添加广告预制体");
  view->onCallNativeClose();
}

void ClientIdeMessage::callIconNaviteData(const std::string& text) {
  auto record = ParseNativeAdData(text);
  if (!record) return Log::Info("原生ICON加载失败");
  auto* view = FindView<IconAdView>(engine());
  if (!view) return Log::Info("请添加广告预制体");
  view->showNativeAD(*record);
}

void ClientIdeMessage::hideIconNavite(const std::string&) {
  auto* view = FindView<IconAdView>(engine());
  if (!view) return Log::Info("请添加ICON广告预制体");
  view->onCallNativeClose();
}

void ClientIdeMessage::IconSetActive(const std::string& text) {
  if (auto* view = FindView<IconAdView>(engine())) view->SetGroupActive(text == "true");
}

void ClientIdeMessage::SetAutoVideoAd(const std::string& text) {
  int seconds = 0;
  // The number is parsed only to validate it; the button receives the text itself.
  if (!ParseWholeNumber(text, seconds)) {
    Log::Error("automatic video: '" + Clip(text) + "' is no whole number of seconds");
    return;
  }
  if (auto* button = FindView<AutomaticVideoButton>(engine())) button->OnChengeShow(true, text);
}

// Acts only if some component has the type name "NexaPrivacyPolicy". Then "jump" loads scene 1,
// and any other text, an empty one included, loads the policy scene. OpenPrivacyPolicy loads that
// scene without either test.
void ClientIdeMessage::callSHowPP(const std::string& text) {
  bool present = false;
  for (Component* c : engine().FindObjectsOfType<Component>())
    if (std::strcmp(c->TypeName(), "NexaPrivacyPolicy") == 0) present = true;
  if (!present) return;
  if (text == "jump")
    engine().LoadScene(1);
  else
    engine().LoadScene("NexaPrivacyPolicy");
}

void ClientIdeMessage::OpenPrivacyPolicy(const std::string&) {
  engine().LoadScene("NexaPrivacyPolicy");
}

void ClientIdeMessage::AgentVivoAd(const std::string&) {}

// ---------------------------------------------------------------- the screen

void ClientIdeMessage::AdjustCanvasScalers(const std::string& text) {
  // An empty text means the current screen. Otherwise "1920_1080" gives 1920 by 1080, while
  // "1920", "0_1080" and "1920_1080_2" are refused, the last because everything after the first
  // underscore must be one number.
  if (text.empty()) return AdaptScreen(Screen::width(), Screen::height());
  size_t sep = text.find('_');
  int w = 0, h = 0;
  if (sep == std::string::npos || !ParseWholeNumber(std::string_view(text).substr(0, sep), w) ||
      !ParseWholeNumber(std::string_view(text).substr(sep + 1), h) || w == 0 || h == 0) {
    Log::Error("screen size '" + Clip(text) + "' is not WIDTH_HEIGHT");
    return;
  }
  AdaptScreen(w, h);
}

void ClientIdeMessage::AdaptScreen(int screenW, int screenH) {
  Camera* camera = Camera::Main();
  std::optional<float> recorded;
  if (camera && camera->orthographic) {
    // Nothing recorded yet (the first scene loads before the receiver listens): the camera's
    // own size is the recorded one, or the adaptation would shrink it to nothing.
    float& old = OldorthographicSize();
    if (!(old > 0)) old = camera->orthographicSize;
    recorded = old;
  }
  // Computing from the recorded size, not the camera's current one, keeps repeated adaptations
  // from compounding: with 5 recorded, a second call starts from 5 again, whatever the first one
  // set. Without an orthographic main camera, recorded stays empty and only the canvases change.
  ScreenAdaptation r = ComputeScreenAdaptation(width, height, screenW, screenH, recorded);
  lastMatch = r.match;
  if (recorded && r.cameraSize) camera->orthographicSize = *r.cameraSize;
  for (Canvas* canvas : engine().FindObjectsOfType<Canvas>(true)) {
    if (!canvas->scaleWithScreenSize) continue;
    canvas->matchWidthOrHeight = r.match;
    Log::Info(fmt::format("Canvas ReferenceResolution: ({:.1f}, {:.1f})",
                          canvas->referenceResolution.x, canvas->referenceResolution.y));
  }
}

// Recording has to come first, because AdaptScreen overwrites the camera's size. In the other
// order the new scene would be sized from the previous scene's camera, and the adapted value would
// then be stored as the original.
void ClientIdeMessage::OnSceneLoaded(Scene&) {
  Camera* camera = Camera::Main();
  if (camera && camera->orthographic) OldorthographicSize() = camera->orthographicSize;
  AdaptScreen(Screen::width(), Screen::height());
}

}  // namespace km::game
