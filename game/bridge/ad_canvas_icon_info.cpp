/*
 * Shows one native ad at a time, as a small floating icon or as a card, and reports what the user
 * does with it through ClientIdeSystem. A new record first resets the view, then fills in texts,
 * placement and pictures, and only then raises the outer group and sends the show report. OnCreate
 * has to run before that, since it makes the downloader that showing relies on, and the polling in
 * OnUpdate is what brings finished pictures to their slots.
 */
#include "game/bridge/ad_canvas_icon_info.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "game/bridge/client_ide_system.h"

namespace km::game {

KM_REGISTER_COMPONENT(ADCanvasIconInfo);

void ADCanvasIconInfo::VisitFields(FieldVisitor& v) {
  v.Field("Icon_NativeGroup", Icon_NativeGroup);
  v.Field("Icon_miniAD", Icon_miniAD);
  v.Field("Icon_miniAdImage", Icon_miniAdImage);
  v.Field("Icon_miniAdCloseBtn", Icon_miniAdCloseBtn);
  v.Field("Icon_miniAdCloseIcon", Icon_miniAdCloseIcon);
  v.Field("Icon_NativeAd", Icon_NativeAd);
  v.Field("Icon_AdImageGroup", Icon_AdImageGroup);
  v.Field("Icon_AdImage", Icon_AdImage);
  v.Field("Icon_AdTextGroup", Icon_AdTextGroup);
  v.Field("Icon_AdSmallGroup", Icon_AdSmallGroup);
  v.Field("Icon_AdSmallImage", Icon_AdSmallImage);
  v.Field("Icon_AdThreeGroup", Icon_AdThreeGroup);
  v.Field("Icon_AdThreeImages", Icon_AdThreeImages);
  v.Field("Icon_AdVideoGroup", Icon_AdVideoGroup);
  v.Field("Icon_Advideo", Icon_Advideo);
  v.Field("Icon_AdCloseBtn", Icon_AdCloseBtn);
  v.Field("Icon_AdCloseIcon", Icon_AdCloseIcon);
  v.Field("Icon_AdSourceText", Icon_AdSourceText);
  v.Field("Icon_AdTitle", Icon_AdTitle);
  v.Field("AdTextGroupBtn", AdTextGroupBtn);
  v.Field("AdCloseIconBtn", AdCloseIconBtn);
  v.Field("adId", adId);
  v.Field("num", num);
}

// Makes an entity tappable, adding a Button where it has none. A null entity is skipped, so a
// layout may leave parts out.
void ADCanvasIconInfo::Bind(Entity* e, void (ADCanvasIconInfo::*action)()) {
  if (!e) return;
  Button* b = e->GetComponent<Button>();
  if (!b) b = e->AddComponent<Button>();
  // The listener sits on another entity's button, so it looks the view up at tap time and does
  // nothing once the view is destroyed.
  Ref<ADCanvasIconInfo> self(this);
  b->onClick.AddListener([self, action] {
    if (ADCanvasIconInfo* v = self.Get(); v && !v->IsDestroyed()) (v->*action)();
  });
}

void ADCanvasIconInfo::OnCreate() {
  const auto* limits = engine().GetService<AdDownloadLimits>();
  pictures_ = std::make_unique<AdPictures>("icon", false, limits ? limits->limits : net::FetchLimits{});
  if (Icon_miniAdImage) Bind(&Icon_miniAdImage->entity(), &ADCanvasIconInfo::clickNativeBtn);
  if (Icon_miniAdCloseBtn)
    Bind(&Icon_miniAdCloseBtn->entity(), &ADCanvasIconInfo::clickNativeCloseBg);
  Bind(Icon_miniAdCloseIcon.Get(), &ADCanvasIconInfo::onNativeClose);
  Bind(Icon_AdImageGroup.Get(), &ADCanvasIconInfo::clickNativeBtn);
  Bind(Icon_AdSmallGroup.Get(), &ADCanvasIconInfo::clickNativeBtn);
  Bind(Icon_AdThreeGroup.Get(), &ADCanvasIconInfo::clickNativeBtn);
  Bind(Icon_AdVideoGroup.Get(), &ADCanvasIconInfo::Func);
  Bind(Icon_AdTextGroup.Get(), &ADCanvasIconInfo::clickNativeTextGroup);
  if (Icon_AdCloseBtn) Bind(&Icon_AdCloseBtn->entity(), &ADCanvasIconInfo::clickNativeCloseBg);
  Bind(Icon_AdCloseIcon.Get(), &ADCanvasIconInfo::onNativeClose);
  // Comes after the downloader is made and the taps are bound: the view starts blank and hidden,
  // whatever the layout left switched on.
  infoNative();
  SetActive(Icon_NativeGroup, false);
}

void ADCanvasIconInfo::OnUpdate() {
  if (pictures_) pictures_->Poll();
}

AdMediaParts ADCanvasIconInfo::Media() {
  return {Icon_AdImageGroup, Icon_AdImage,       Icon_AdTextGroup,  Icon_AdSmallGroup,
          Icon_AdSmallImage, Icon_AdThreeGroup,  Icon_AdThreeImages, Icon_AdVideoGroup,
          Icon_Advideo};
}

// Blanks the view for the next ad and makes downloads still under way count as stale. It leaves
// adId, num and the outer group alone; onNativeClose depends on adId surviving.
void ADCanvasIconInfo::infoNative() {
  Media().Reset();
  SetActive(Icon_miniAD, false);
  SetActive(Icon_NativeAd, false);
  ClearPicture(Icon_miniAdImage.Get());
  AdTextGroupBtn = AdCloseIconBtn = false;
  SetText(Icon_AdSourceText, "");
  SetText(Icon_AdTitle, "");
  if (pictures_) pictures_->Forget();
}

void ADCanvasIconInfo::Place(Entity* e, const NexaIconAd& icon) {
  if (!e) return;
  UiRect* rect = e->GetComponent<UiRect>();
  if (!rect) return;
  // The screen in this view's canvas units.
  Vec2 screen{1024, 576};
  if (Canvas* canvas = entity().GetComponent<Canvas>()) {
    // Dividing pixels by the scale factor gives canvas units: a 2048 x 1152 screen at factor 2 is
    // 1024 x 576. The default stays when there is no canvas, or when the factor or a screen side
    // is not positive.
    float f = canvas->ScaleFactorFor(float(Screen::width()), float(Screen::height()));
    if (f > 0 && Screen::width() > 0 && Screen::height() > 0)
      screen = {Screen::width() / f, Screen::height() / f};
  }
  ApplyPlacement(rect, PlaceIcon(rect->sizeDelta, icon, screen));
}

void ADCanvasIconInfo::showNativeAD(const NexaNaviteAdData& record) {
  infoNative();
  if (record.code != 200 || record.adList.empty()) return;
  const NexaNaviteAdItem& item = record.adList.front();
  SetText(Icon_AdSourceText, item.source);
  SetText(Icon_AdTitle, item.title);
  // Both forms are placed before the type is looked at; infoNative has hidden both, and at most
  // one is raised below.
  Place(Icon_NativeAd.Get(), record.icon);
  Place(Icon_miniAD.Get(), record.icon);
  AdTextGroupBtn = record.config.isTextBtn;
  AdCloseIconBtn = record.config.closeBgBtn;
  if (record.icon.type == 2) {
    LayOutCloseButton(Icon_miniAdCloseBtn.Get(),
                      Icon_miniAdCloseBtn ? Icon_miniAdCloseBtn->entity().GetComponent<Image>()
                                          : nullptr,
                      record.config);
    // The record's icon address comes first, then its first picture. With neither, the small icon
    // is still shown, only without a picture.
    std::string address = item.icon;
    if (address.empty() && !item.imgUrlList.empty()) address = item.imgUrlList[0];
    if (!address.empty()) {
      ++num;
      pictures_->Load(address, Icon_miniAdImage, 9);
    }
    SetActive(Icon_miniAD, true);
  } else {
    LayOutCloseButton(Icon_AdCloseBtn.Get(),
                      Icon_AdCloseBtn ? Icon_AdCloseBtn->entity().GetComponent<Image>() : nullptr,
                      record.config);
    // False means the form lacks its picture: the card is not raised, adId keeps its old value and
    // no show is reported.
    if (!Media().Show(item, *pictures_, num)) return;
    SetActive(Icon_NativeAd, true);
  }
  SetActive(Icon_NativeGroup, true);
  adId = item.adId;
  ClientIdeSystem::Control("icon_reportAdShow", adId);
}

// Hides and resets as onNativeClose does, but sends no close report.
void ADCanvasIconInfo::onCallNativeClose() {
  SetActive(Icon_NativeGroup, false);
  infoNative();
}

// Switches just the outer group, so texts, pictures and pending downloads are kept while it is
// hidden.
void ADCanvasIconInfo::SetGroupActive(bool active) { SetActive(Icon_NativeGroup, active); }

void ADCanvasIconInfo::clickNativeBtn() {
  Log::Info("点击广告");
  if (!adId.empty()) ClientIdeSystem::Control("icon_reportAdClick", adId);
}

void ADCanvasIconInfo::onNativeDownload() {
  Log::Info("点击下载按钮");
  if (!adId.empty()) ClientIdeSystem::Control("icon_startDownload", adId);
}

void ADCanvasIconInfo::onNativeClose() {
  Log::Info("关闭广告");
  SetActive(Icon_NativeGroup, false);
  infoNative();
  // The reset left adId in place, so the report still names the ad just closed.
  ClientIdeSystem::Control("icon_reportAdclose", adId);
}

// A tap here does not close the ad: it counts as an ad click when the record set closeBgBtn and is
// otherwise just logged.
void ADCanvasIconInfo::clickNativeCloseBg() {
  Log::Info("点击关闭");
  if (AdCloseIconBtn) clickNativeBtn();
}

void ADCanvasIconInfo::clickNativeTextGroup() {
  Log::Info("点击文字");
  if (AdTextGroupBtn) clickNativeBtn();
}

void ADCanvasIconInfo::Func() { clickNativeBtn(); }

}  // namespace km::game
