#pragma once
// What the receiver hands messages to. The views themselves (the operate-event handler, the
// native and icon ad views, the automatic video button, the ad mask) derive from these.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "game/bridge/ad_records.h"
#include "game/bridge/picture_message.h"

namespace km::game {

// The operate-event handler, a child of the receiver: keeps the entrance switches of the
// channel configuration and the default pictures, and opens event panels.
class OperateEventHandler : public Component {
 public:
  std::vector<bool> entranceArr;
  std::vector<Sprite> defaultPictures;  // 1-based in the picture answers
  // "Lucky bag rain" or "Random props".
  virtual void AcceptOperate(const std::string& eventType) = 0;
  // The default picture of a picture answer, 1-based; a handler may load them on first use.
  virtual size_t DefaultPictureCount() const { return defaultPictures.size(); }
  virtual Sprite DefaultPicture(size_t index) { return defaultPictures[index - 1]; }
};

// The full native-ad view.
class NativeAdView : public Component {
 public:
  virtual void showNativeAD(const NexaNaviteAdData& record) = 0;
  virtual void onCallNativeClose() = 0;
};

// The icon native-ad view.
class IconAdView : public Component {
 public:
  virtual void showNativeAD(const NexaNaviteAdData& record) = 0;
  virtual void onCallNativeClose() = 0;
  virtual void SetGroupActive(bool active) = 0;
};

// The automatic rewarded-video button.
class AutomaticVideoButton : public Component {
 public:
  virtual void OnChengeShow(bool show, const std::string& seconds) = 0;
};

// The mask shown while an advertisement loads.
class AdMaskView : public Component {
 public:
  virtual void Hide() = 0;
};

}  // namespace km::game
