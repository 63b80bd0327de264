#pragma once
// The receiver of the publisher SDK's messages. One for the whole run, on an entity kept
// across scenes (the SDK addresses it by that entity's name). It holds the pending-callback
// slots the outgoing commands fill, keeps the channel configuration the SDK reports, hands
// event and advertisement messages to their views, and adapts the screen after scene loads.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/registry.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/bridge/ad_records.h"
#include "game/bridge/channel.h"
#include "game/bridge/pending_answers.h"
#include "game/bridge/picture_message.h"

namespace km {
class Scene;
}

namespace km::game {

class OperateEventHandler;

using BoolCallback = std::function<void(bool)>;
using PictureCallback = std::function<void(Sprite)>;
using ChannelCallback = std::function<void(const ChannelObj&)>;
using RpkAdCallback = std::function<void(const RpkADInfo&)>;
using TextCallback = std::function<void(const std::string&)>;
using TextListCallback = std::function<void(const std::vector<std::string>&)>;

class ClientIdeMessage : public Component, public ChannelFields {
 public:
  KM_COMPONENT(ClientIdeMessage)

  // The one receiver of the current engine, or nullptr.
  static ClientIdeMessage* Instance();

  // Pending-callback slots, filled only by the outgoing commands (ClientIdeSystem). Each
  // answer serves and removes one callback, whatever its content: a refused answer serves
  // its request with the safe default of its kind rather than leave it waiting.
  SingleAnswer<BoolCallback> Action;             // "callMsg" / "callFail"
  AnswerList<PictureCallback> ActionIMG;         // "callImgArr"
  AnswerList<ChannelCallback> ActionCh;          // "callChannel"
  AnswerList<RpkAdCallback> ActionRpkAd;         // "callRpkAdInfo"
  AnswerList<BoolCallback> ActionBool;           // "callBool"
  SingleAnswer<TextCallback> ActionString;       // "callYSVal"
  SingleAnswer<TextListCallback> ActionAb;       // "callAbPath"

  int width = 1920;  // design resolution of the UI, set in the scene
  int height = 1080;
  // The main camera's orthographic size at the last scene load, shared by all receivers of
  // the current engine's run (0: nothing recorded yet).
  static float& OldorthographicSize();
  // The last screen adaptation computed (the canvases apply it).
  float lastMatch = 1;

  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
  bool OnMessage(const std::string& method, const std::string& text) override;

  // The messages of the SDK; names as the SDK calls them.
  void callMsg(const std::string& text);
  void callFail(const std::string& text);
  void callChannel(const std::string& text);
  void callRpkAdInfo(const std::string& text);
  void callImgArr(const std::string& text);
  void callBool(const std::string& text);
  void callYSVal(const std::string& text);
  void callAbPath(const std::string& text);
  void abMask(const std::string& text);
  void callAcceptOperate(const std::string& text);
  void callNaviteData(const std::string& text);
  void hideNavite(const std::string& text);
  void callIconNaviteData(const std::string& text);
  void hideIconNavite(const std::string& text);
  void IconSetActive(const std::string& text);
  void SetAutoVideoAd(const std::string& text);
  void callSHowPP(const std::string& text);
  void OpenPrivacyPolicy(const std::string& text);
  void AdjustCanvasScalers(const std::string& text);
  void AgentVivoAd(const std::string& text);

  // Screen adaptation for a screen of w × h.
  void AdaptScreen(int screenW, int screenH);
  OperateEventHandler* OperateHandler() const;

  // Texts longer than this are refused before any parsing.
  static constexpr size_t kMaxMessageBytes = 8u << 20;

 private:
  void OnSceneLoaded(Scene& scene);
  void ServeChannel(OperateEventHandler* handler);
  // A record read in full before it replaces the configuration (its strings keep their
  // room from one record to the next).
  mutable Ref<OperateEventHandler> handler_;
  ChannelFields readFields_;
  std::vector<bool> readEntrance_;
  bool duplicate_ = false;
  bool subscribed_ = false;
};

}  // namespace km::game
