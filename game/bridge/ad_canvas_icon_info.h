#pragma once
// The icon native-ad view, made from "Templates/ADCanvasIconInfo" as a child of the
// receiver: either a small floating icon (`icon.type` 2) placed by the record, or a native
// ad card placed the same way, with the same media forms and the "icon_" reports.
#include <memory>
#include <string>

#include "engine/assets/registry.h"
#include "engine/ui/button.h"
#include "game/bridge/ad_media.h"
#include "game/bridge/bridge_views.h"

namespace km::game {

class ADCanvasIconInfo : public IconAdView {
 public:
  KM_COMPONENT(ADCanvasIconInfo)
  Ref<Entity> Icon_NativeGroup;
  Ref<Entity> Icon_miniAD;
  Ref<Image> Icon_miniAdImage;
  Ref<UiRect> Icon_miniAdCloseBtn;
  Ref<Entity> Icon_miniAdCloseIcon;
  Ref<Entity> Icon_NativeAd;
  Ref<Entity> Icon_AdImageGroup;
  Ref<Image> Icon_AdImage;
  Ref<Entity> Icon_AdTextGroup;
  Ref<Entity> Icon_AdSmallGroup;
  Ref<Image> Icon_AdSmallImage;
  Ref<Entity> Icon_AdThreeGroup;
  std::vector<Ref<Entity>> Icon_AdThreeImages;
  Ref<Entity> Icon_AdVideoGroup;
  Ref<Image> Icon_Advideo;
  Ref<UiRect> Icon_AdCloseBtn;
  Ref<Entity> Icon_AdCloseIcon;
  Ref<Text> Icon_AdSourceText;
  Ref<Text> Icon_AdTitle;
  bool AdTextGroupBtn = false;
  bool AdCloseIconBtn = false;
  std::string adId;
  int num = 0;

  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;
  void OnUpdate() override;

  void showNativeAD(const NexaNaviteAdData& record) override;
  void onCallNativeClose() override;
  void SetGroupActive(bool active) override;
  void infoNative();

  void clickNativeBtn();
  void onNativeDownload();
  void onNativeClose();
  void clickNativeCloseBg();
  void clickNativeTextGroup();
  void Func();

  size_t PendingDownloads() const { return pictures_ ? pictures_->Pending() : 0; }

 private:
  AdMediaParts Media();
  void Bind(Entity* e, void (ADCanvasIconInfo::*action)());
  void Place(Entity* e, const NexaIconAd& icon);
  std::unique_ptr<AdPictures> pictures_;
};

}  // namespace km::game
