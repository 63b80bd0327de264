#pragma once
// The full native-ad view, made from "Templates/ADCanvasInfo" as a child of the receiver so
// it lives for the whole run: lays out the SDK's record (texts, one of the media forms, the
// close hit area), downloads its pictures and reports shows, clicks, downloads and closes.
#include <memory>
#include <string>

#include "engine/assets/registry.h"
#include "engine/ui/button.h"
#include "game/bridge/ad_media.h"
#include "game/bridge/bridge_views.h"

namespace km::game {

class ADCanvasInfo : public NativeAdView {
 public:
  KM_COMPONENT(ADCanvasInfo)
  Ref<Entity> NativeAd;
  // The dim backdrop over the screen behind the card: up while the card is, and it takes
  // the taps meant for the screen behind (optional; a layout without one shows the card bare).
  Ref<Entity> NativeAdBackdrop;
  Ref<Entity> AdImageGroup;
  Ref<Image> AdImage;
  Ref<Entity> AdTextGroup;
  Ref<Entity> AdSmallGroup;
  Ref<Image> AdSmallImage;
  Ref<Entity> AdThreeGroup;
  std::vector<Ref<Entity>> AdThreeImages;
  Ref<Entity> AdVideoGroup;
  Ref<Image> Advideo;
  Ref<UiRect> AdCloseBtn;
  Ref<Entity> AdCloseIcon;
  Ref<Entity> AdBtn;
  Ref<Text> AdBtnText;
  Ref<Text> AdSourceText;
  Ref<Text> AdTitle;
  bool AdTextGroupBtn = false;
  bool AdCloseIconBtn = false;
  std::string adId;
  int num = 0;

  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

  void showNativeAD(const NexaNaviteAdData& record) override;
  void onCallNativeClose() override;
  void infoNative();

  void clickNativeBtn();
  void onNativeDownload();
  void onNativeClose();
  void clickNativeCloseBg();
  void clickNativeTextGroup();
  void Func();  // the video group: the SDK plays videos, the view shows the cover

  size_t PendingDownloads() const { return pictures_ ? pictures_->Pending() : 0; }

 private:
  AdMediaParts Media();
  void ShowCard(bool shown);  // the card and its backdrop together
  void Bind(Entity* e, void (ADCanvasInfo::*action)());
  std::unique_ptr<AdPictures> pictures_;
};

}  // namespace km::game
