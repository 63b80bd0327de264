#pragma once
// The operate-event handler, made from "Templates/NexaOperate" as a child of the receiver,
// so it lives for the whole run. It keeps the main menu's entrance switches of the channel
// configuration, the default pictures of the picture requests (start, loading and main
// panel, loaded on first use), and starts the operate events the SDK accepts: the lucky-bag
// rain (`LBR`) and the random props (`RP`), each an event template made as its child.
#include <string>
#include <vector>

#include "engine/assets/registry.h"
#include "game/bridge/bridge_views.h"

namespace km::game {

// The two event types of "callAcceptOperate".
struct NexaOperate {
  static constexpr const char* LBR = "Lucky bag rain";
  static constexpr const char* RP = "Random props";
};

class NexaOperateFunction : public OperateEventHandler {
 public:
  KM_COMPONENT(NexaOperateFunction)
  // Pictures by resource path ("Pictures/default_start"), for "CustomizeImg" 1, 2, 3 ...
  std::vector<AssetPath> customizeImgArr;
  AssetPath LBR;  // the lucky-bag rain event template; unset: the event only logs
  AssetPath RP;   // the random-props event template

  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;

  void AcceptOperate(const std::string& eventType) override;
  size_t DefaultPictureCount() const override { return customizeImgArr.size(); }
  // Decoded on first use; a picture that cannot be read is logged and answers as none.
  Sprite DefaultPicture(size_t index) override;

 private:
  void StartEvent(const AssetPath& event);
  std::vector<bool> loaded_;
};

}  // namespace km::game
