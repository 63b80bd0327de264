// The two native-ad views made by the receiver from their templates: each media form laid
// out from a record, the reports sent once per show and click, the close flags, the icon
// placement and the icon variants. Addresses here are refused ones (no server): the slot
// stays empty and the ad stays shown; the downloads themselves are tested against a local
// server in ad_downloads_test.cpp.
#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"

#include "game/bridge/ad_canvas_icon_info.h"
#include "game/bridge/ad_canvas_info.h"
#include "tests/game/bridge/bridge_fixture.h"

namespace km::game::testing {
namespace {

std::string Record(int creativeType, const std::string& imgs, const std::string& extra = "") {
  return R"({"code":200,"adList":[{"adId":"ad-7","title":"Fast bikes","source":"Kestrel",)"
         R"("clickBtnTxt":"Get","creativeType":)" +
         std::to_string(creativeType) + R"(,"imgUrlList":[)" + imgs + "]}]" + extra + "}";
}

class AdViews : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    full = engine.FindObjectOfType<ADCanvasInfo>(true);
    icon = engine.FindObjectOfType<ADCanvasIconInfo>(true);
    ASSERT_NE(full, nullptr) << "the receiver makes the full view from its template";
    ASSERT_NE(icon, nullptr) << "the receiver makes the icon view from its template";
    engine.Frame(1.0 / 60);
  }
  int Count(const std::string& method) const {
    int n = 0;
    for (auto& c : Sent()) n += c.method == method;
    return n;
  }
  static bool Active(const Ref<Entity>& e) { return e && e->ActiveInHierarchy(); }
  ADCanvasInfo* full = nullptr;
  ADCanvasIconInfo* icon = nullptr;
};

TEST_F(AdViews, TheViewsExistAtStartSoNoMissingViewLines) {
  EXPECT_FALSE(log.Contains(LogLevel::Error, "no native-ad view"));
  Send("callNaviteData", Record(5, ""));
  Send("hideNavite", "");
  Send("callIconNaviteData", Record(5, ""));
  Send("hideIconNavite", "");
  EXPECT_FALSE(log.Contains("请添加广告预制体"));
  EXPECT_FALSE(log.Contains("请添加ICON广告预制体"));
  EXPECT_FALSE(Active(full->NativeAd)) << "hidden by the SDK's close";
}

TEST_F(AdViews, EachMediaFormIsLaidOutFromTheRecord) {
  const std::string one = R"("ftp://example.org/a.png")";
  const std::string three = R"("ftp://x/1.png","ftp://x/2.png","ftp://x/3.png")";
  struct Case {
    int type;
    std::string imgs;
    bool shown;
    const char* group;  // the media group shown, or nullptr
    int downloads;
  } cases[] = {
      {2, one, true, "AdImageGroup", 1},   {104, one, true, "AdImageGroup", 1},
      {2, "", false, nullptr, 0},          {5, "", true, nullptr, 0},
      {105, one, true, nullptr, 0},        {6, one, true, "AdVideoGroup", 1},
      {109, "", false, nullptr, 0},        {7, one, true, "AdSmallGroup", 1},
      {7, R"("")", true, "AdSmallGroup", 0}, {107, "", true, "AdSmallGroup", 0},
      {8, three, true, "AdThreeGroup", 4}, {108, "", false, nullptr, 0},
      {42, one, true, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("creativeType " + std::to_string(c.type) + " [" + c.imgs + "]");
    Send("hideNavite", "");
    host::HostBridge::Of(engine).ClearSent();
    int before = full->num;
    Send("callNaviteData", Record(c.type, c.imgs));
    EXPECT_EQ(Active(full->NativeAd), c.shown);
    EXPECT_EQ(Count("reportAdShow"), c.shown ? 1 : 0);
    for (auto* g : {&full->AdImageGroup, &full->AdSmallGroup, &full->AdThreeGroup, &full->AdVideoGroup})
      EXPECT_EQ(Active(*g), c.group && (*g)->Name() == c.group) << (*g)->Name();
    EXPECT_EQ(full->num - before, c.downloads);
    if (c.shown) {
      EXPECT_EQ(full->AdTitle->text, "Fast bikes");
      EXPECT_EQ(full->AdSourceText->text, "Kestrel");
      EXPECT_EQ(full->AdBtnText->text, "Get");
      EXPECT_EQ(full->adId, "ad-7");
    }
  }
  // A refused address: the error line, the slot empty, the ad still shown.
  Send("callNaviteData", Record(2, one));
  engine.Frame(1.0 / 60);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "only http and https addresses are fetched-----------------"));
  EXPECT_TRUE(full->AdImage->sprite.Empty());
  EXPECT_TRUE(Active(full->NativeAd));
}

// The full card comes with the dim backdrop over the whole view behind it (it takes the taps
// meant for the screen behind), and goes with it whichever way the card goes.
TEST_F(AdViews, TheFullCardComesWithItsDimBackdrop) {
  Entity* backdrop = full->NativeAdBackdrop.Get();
  ASSERT_NE(backdrop, nullptr);
  EXPECT_FALSE(backdrop->ActiveInHierarchy()) << "hidden until an ad shows";
  EXPECT_EQ(backdrop->Parent(), full->NativeAd->Parent());
  EXPECT_LT(backdrop->SiblingIndex(), full->NativeAd->SiblingIndex()) << "drawn behind the card";
  const UiRect* r = backdrop->GetComponent<UiRect>();
  const Image* dim = backdrop->GetComponent<Image>();
  ASSERT_TRUE(r && dim);
  EXPECT_EQ(r->anchorMin, (Vec2{0, 0}));
  EXPECT_EQ(r->anchorMax, (Vec2{1, 1}));
  EXPECT_EQ(r->sizeDelta, (Vec2{0, 0}));
  EXPECT_NEAR(dim->color.a, 0.6f, 0.01f);
  EXPECT_LT(dim->color.r + dim->color.g + dim->color.b, 0.01f);
  EXPECT_TRUE(dim->raycastTarget);

  struct Case {
    const char* how;
    std::function<void()> close;
  } cases[] = {
      {"the player's close", [&] { full->onNativeClose(); }},
      {"the SDK's close", [&] { Send("hideNavite", ""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Send("callNaviteData", Record(5, ""));
    ASSERT_TRUE(Active(full->NativeAd));
    EXPECT_TRUE(backdrop->ActiveInHierarchy());
    c.close();
    EXPECT_FALSE(Active(full->NativeAd));
    EXPECT_FALSE(backdrop->ActiveInHierarchy());
  }
}

TEST_F(AdViews, ACodeOtherThan200OrBadJsonShowsNothing) {
  Send("callNaviteData", R"({"code":404,"adList":[{"adId":"x","creativeType":5}]})");
  Send("callNaviteData", R"({"code":200,"adList":[{"adId":5}]})");
  Send("callNaviteData", R"({"code":200})");
  EXPECT_FALSE(Active(full->NativeAd));
  EXPECT_EQ(Count("reportAdShow"), 0);
  EXPECT_TRUE(log.Contains("原生加载失败"));
}

TEST_F(AdViews, ReportsGoOncePerShowClickDownloadAndClose) {
  Send("callNaviteData", Record(5, "", R"(,"config":{"closeBgBtn":false,"isTextBtn":true,)"
                                       R"("isTest":true,"closeBtnWidth":80,"closeBtnHeight":40,)"
                                       R"("closePosX":-30,"closePosY":20})"));
  ASSERT_TRUE(Active(full->NativeAd));
  EXPECT_EQ(full->AdCloseBtn->sizeDelta, (Vec2{80, 40}));
  EXPECT_EQ(full->AdCloseBtn->anchoredPosition, (Vec2{-30, -20}));
  EXPECT_GT(full->AdCloseBtn->entity().GetComponent<Image>()->color.a, 0.4f) << "tinted in tests";
  full->clickNativeCloseBg();  // closeBgBtn false: only the log line
  EXPECT_EQ(Count("reportAdClick"), 0);
  EXPECT_TRUE(log.Contains("点击关闭"));
  full->clickNativeTextGroup();  // isTextBtn true: a click on the ad
  EXPECT_EQ(Count("reportAdClick"), 1);
  full->onNativeDownload();
  EXPECT_EQ(Count("startDownload"), 1);
  full->onNativeClose();
  EXPECT_EQ(Count("reportAdclose"), 1);
  EXPECT_FALSE(Active(full->NativeAd));
  EXPECT_EQ(Count("reportAdShow"), 1);
  for (auto& c : Sent())
    if (c.method.rfind("report", 0) == 0 || c.method == "startDownload") EXPECT_EQ(c.text, "ad-7");

  // closeBgBtn true: the close background counts as a click; a hidden config is invisible.
  Send("callNaviteData", Record(5, "", R"(,"config":{"closeBgBtn":true})"));
  EXPECT_EQ(full->AdCloseBtn->entity().GetComponent<Image>()->color.a, 0.f);
  full->clickNativeCloseBg();
  EXPECT_EQ(Count("reportAdClick"), 2);
  // A close by the SDK reports nothing.
  Send("hideNavite", "");
  EXPECT_EQ(Count("reportAdclose"), 1);
}

TEST_F(AdViews, TheIconIsPlacedByTheRecordAndLimitedToTheScreen) {
  NexaIconAd i;
  i.horizontal = "right", i.vertical = "top", i.horizontal_num = 10, i.vertical_num = 20;
  IconPlacement p = PlaceIcon({100, 60}, i, {1024, 576});
  EXPECT_EQ(p.anchor, (Vec2{1, 1}));
  EXPECT_EQ(p.position, (Vec2{-60, -50}));
  i.horizontal = "left", i.vertical = "bottom";
  p = PlaceIcon({100, 60}, i, {1024, 576});
  EXPECT_EQ(p.anchor, (Vec2{0, 0}));
  EXPECT_EQ(p.position, (Vec2{60, 50}));
  i.horizontal = "middle", i.vertical = "", i.horizontal_num = 5000, i.vertical_num = -9000;
  p = PlaceIcon({100, 60}, i, {1024, 576});
  EXPECT_EQ(p.anchor, (Vec2{0.5f, 0.5f}));
  EXPECT_EQ(p.position, (Vec2{974, -546})) << "limited to the screen";
}

TEST_F(AdViews, TheIconViewShowsTheMiniIconOrTheCard) {
  // Mini icon: placed by the record, its picture from `icon`, the icon reports.
  Send("callIconNaviteData",
       R"({"code":200,"adList":[{"adId":"i1","icon":"ftp://x/i.png","creativeType":2,)"
       R"("imgUrlList":["ftp://x/big.png"]}],"icon":{"type":2,"horizontal":"right",)"
       R"("vertical":"top","horizontal_num":10,"vertical_num":20}})");
  EXPECT_TRUE(Active(icon->Icon_NativeGroup));
  EXPECT_TRUE(Active(icon->Icon_miniAD));
  EXPECT_FALSE(Active(icon->Icon_NativeAd));
  auto* mini = icon->Icon_miniAD->GetComponent<UiRect>();
  EXPECT_EQ(mini->anchorMin, (Vec2{1, 1}));
  EXPECT_EQ(mini->anchoredPosition, (Vec2{-65, -75}));  // a 110 x 110 icon
  EXPECT_EQ(icon->num, 1);
  EXPECT_EQ(Count("icon_reportAdShow"), 1);
  icon->clickNativeBtn();
  EXPECT_EQ(Count("icon_reportAdClick"), 1);
  icon->onNativeClose();
  EXPECT_EQ(Count("icon_reportAdclose"), 1);
  EXPECT_FALSE(Active(icon->Icon_NativeGroup));

  // Any other type: the card with its media.
  Send("callIconNaviteData", R"({"code":200,"adList":[{"adId":"i2","creativeType":7}]})");
  EXPECT_TRUE(Active(icon->Icon_NativeAd));
  EXPECT_TRUE(Active(icon->Icon_AdSmallGroup));
  EXPECT_FALSE(Active(icon->Icon_miniAD));
  EXPECT_EQ(Count("icon_reportAdShow"), 2);
  Send("IconSetActive", "false");
  EXPECT_FALSE(Active(icon->Icon_NativeGroup));
  Send("IconSetActive", "true");
  EXPECT_TRUE(Active(icon->Icon_NativeGroup));
  // The big-picture form with no address shows nothing and reports nothing.
  Send("callIconNaviteData", R"({"code":200,"adList":[{"adId":"i3","creativeType":3}]})");
  EXPECT_FALSE(Active(icon->Icon_NativeAd));
  EXPECT_EQ(Count("icon_reportAdShow"), 2);
}

}  // namespace
}  // namespace km::game::testing
