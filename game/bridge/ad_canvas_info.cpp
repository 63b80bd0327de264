/*
 * Presents a native ad as a card over a backdrop and turns taps into reports to ClientIdeSystem. A
 * new record resets the view, sets the texts, close area and tap flags, starts the picture
 * downloads and, if the media form can be shown, raises the card and reports the show. Pictures
 * arrive later through the polling in OnUpdate, so the card can be up before they are. The click,
 * download and close reports share the id stored when the ad was shown.
 */
#include "game/bridge/ad_canvas_info.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "game/bridge/client_ide_system.h"

namespace km::game {

KM_REGISTER_COMPONENT(ADCanvasInfo);

void ADCanvasInfo::VisitFields(FieldVisitor& v) {
  v.Field("NativeAd", NativeAd);
  v.Field("NativeAdBackdrop", NativeAdBackdrop);
  v.Field("AdImageGroup", AdImageGroup);
  v.Field("AdImage", AdImage);
  v.Field("AdTextGroup", AdTextGroup);
  v.Field("AdSmallGroup", AdSmallGroup);
  v.Field("AdSmallImage", AdSmallImage);
  v.Field("AdThreeGroup", AdThreeGroup);
  v.Field("AdThreeImages", AdThreeImages);
  v.Field("AdVideoGroup", AdVideoGroup);
  v.Field("Advideo", Advideo);
  v.Field("AdCloseBtn", AdCloseBtn);
  v.Field("AdCloseIcon", AdCloseIcon);
  v.Field("AdBtn", AdBtn);
  v.Field("AdBtnText", AdBtnText);
  v.Field("AdSourceText", AdSourceText);
  v.Field("AdTitle", AdTitle);
  v.Field("AdTextGroupBtn", AdTextGroupBtn);
  v.Field("AdCloseIconBtn", AdCloseIconBtn);
  v.Field("adId", adId);
  v.Field("num", num);
}

// Reuses the entity's Button or adds one; a null entity is skipped. The view is looked up again at
// each tap, so a button that outlives it does nothing.
void ADCanvasInfo::Bind(Entity* e, void (ADCanvasInfo::*action)()) {
  if (!e) return;
  Button* b = e->GetComponent<Button>();
  if (!b) b = e->AddComponent<Button>();
  Ref<ADCanvasInfo> self(this);
  b->onClick.AddListener([self, action] {
    if (ADCanvasInfo* v = self.Get(); v && !v->IsDestroyed()) (v->*action)();
  });
}

void ADCanvasInfo::OnCreate() {
  const auto* limits = engine().GetService<AdDownloadLimits>();
  pictures_ = std::make_unique<AdPictures>("full", true, limits ? limits->limits : net::FetchLimits{});
  // The picture is the ad; the text group, the close hit area and the close icon have their
  // own actions, the button is the download.
  Bind(AdImageGroup.Get(), &ADCanvasInfo::clickNativeBtn);
  Bind(AdSmallGroup.Get(), &ADCanvasInfo::clickNativeBtn);
  Bind(AdThreeGroup.Get(), &ADCanvasInfo::clickNativeBtn);
  Bind(AdVideoGroup.Get(), &ADCanvasInfo::Func);
  Bind(AdTextGroup.Get(), &ADCanvasInfo::clickNativeTextGroup);
  Bind(AdBtn.Get(), &ADCanvasInfo::onNativeDownload);
  if (AdCloseBtn) Bind(&AdCloseBtn->entity(), &ADCanvasInfo::clickNativeCloseBg);
  Bind(AdCloseIcon.Get(), &ADCanvasInfo::onNativeClose);
  infoNative();
  ShowCard(false);
}

void ADCanvasInfo::OnStart() {
  if (Canvas* canvas = entity().GetComponent<Canvas>()) {
    // A square screen counts as portrait: 1920 x 1080 gives match 1 with 1024 x 576, while 1080 x
    // 1080 gives match 0 with 576 x 1024.
    bool landscape = Screen::width() > Screen::height();
    canvas->matchWidthOrHeight = landscape ? 1 : 0;
    canvas->referenceResolution = landscape ? Vec2{1024, 576} : Vec2{576, 1024};
  }
}

void ADCanvasInfo::OnUpdate() {
  if (pictures_) pictures_->Poll();
}

void ADCanvasInfo::ShowCard(bool shown) {
  SetActive(NativeAd, shown);
  SetActive(NativeAdBackdrop, shown);
}

// The order must follow the members of AdMediaParts. The result holds references, so resetting or
// showing through this temporary still reaches the view's own entities.
AdMediaParts ADCanvasInfo::Media() {
  return {AdImageGroup, AdImage,  AdTextGroup, AdSmallGroup, AdSmallImage,
          AdThreeGroup, AdThreeImages, AdVideoGroup, Advideo};
}

// Clears the content only: the card stays as it was, so callers that close it call ShowCard(false)
// themselves, and adId is kept for the close report.
void ADCanvasInfo::infoNative() {
  Media().Reset();
  AdTextGroupBtn = AdCloseIconBtn = false;
  SetText(AdSourceText, "");
  SetText(AdBtnText, "");
  SetText(AdTitle, "");
  if (pictures_) pictures_->Forget();
}

void ADCanvasInfo::showNativeAD(const NexaNaviteAdData& record) {
  infoNative();
  // Logged ahead of the check, so a refused record shows up in the log too.
  Log::Info(NativeAdDataToJson(record) + "=================>>>>>>>>>>>");
  if (record.code != 200 || record.adList.empty()) return;
  const NexaNaviteAdItem& item = record.adList.front();
  SetText(AdSourceText, item.source);
  SetText(AdBtnText, item.clickBtnTxt);
  SetText(AdTitle, item.title);
  Log::Info(ConfigToJson(record.config) + "============>希纳是");
  LayOutCloseButton(AdCloseBtn.Get(), AdCloseBtn ? AdCloseBtn->entity().GetComponent<Image>() : nullptr,
                    record.config);
  AdTextGroupBtn = record.config.isTextBtn;
  AdCloseIconBtn = record.config.closeBgBtn;
  // Needs the downloader from OnCreate. On false the method ends before the card is raised, adId
  // is replaced or a show is reported.
  if (!Media().Show(item, *pictures_, num)) return;
  ShowCard(true);
  adId = item.adId;
  ClientIdeSystem::Control("reportAdShow", adId);
}

// Takes the card down without the close report that onNativeClose sends.
void ADCanvasInfo::onCallNativeClose() {
  ShowCard(false);
  infoNative();
}

void ADCanvasInfo::clickNativeBtn() {
  Log::Info("点击广告");
  // With an empty adId, its default before a first ad is shown, the tap is logged but not
  // reported.
  if (!adId.empty()) ClientIdeSystem::Control("reportAdClick", adId);
}

void ADCanvasInfo::onNativeDownload() {
  Log::Info("点击下载按钮");
  if (!adId.empty()) ClientIdeSystem::Control("startDownload", adId);
}

void ADCanvasInfo::onNativeClose() {
  Log::Info("关闭广告");
  ShowCard(false);
  infoNative();
  // Sent after the reset, which works because infoNative does not clear adId.
  ClientIdeSystem::Control("reportAdclose", adId);
}

void ADCanvasInfo::clickNativeCloseBg() {
  Log::Info("点击关闭");
  if (AdCloseIconBtn) clickNativeBtn();
}

// Taps on the text count as ad clicks only when the record set isTextBtn.
void ADCanvasInfo::clickNativeTextGroup() {
  Log::Info("点击文字");
  if (AdTextGroupBtn) clickNativeBtn();
}

void ADCanvasInfo::Func() {
  // The SDK has the video; the view shows its cover, and a tap on it counts as one on the ad.
  clickNativeBtn();
}

}  // namespace km::game
