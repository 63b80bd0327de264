// The privacy consent of the first scene, the health advice and the policy details view.
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_area.h"
#include "engine/ui/text.h"
#include "game/flow/navigator.h"
#include "game/flow/nexa_pp.h"
#include "game/flow/nexa_pp_details.h"
#include "tests/game/flow/flow_fixture.h"

namespace km::game::testing {
namespace {

class Consent : public FlowTest {
 protected:
  // Looked up afresh on every call, because each scene load brings its own component and a stored
  // pointer would go stale. It is null when the scene has none.
  NexaPP* pp() { return engine.FindObjectOfType<NexaPP>(); }
};

TEST_F(Consent, FirstRunWaitsForThePlayerThenAdvisesAndStartsOneAndAHalfSecondsLater) {
  Load("ConsentScene");
  ASSERT_NE(pp(), nullptr);
  // Twice the 1.5 s of the advice, which shows that its timer does not run while the consent view
  // waits.
  Seconds(3);
  EXPECT_EQ(Scene(), "ConsentScene");
  EXPECT_TRUE(pp()->ppView->ActiveInHierarchy());
  EXPECT_FALSE(pp()->hdView->ActiveInHierarchy());
  EXPECT_EQ(SentCount("onEnterGame"), 0) << "nothing is sent before a button is pressed";

  Click(pp()->agreeBtn.Get());
  EXPECT_EQ(Prefs::GetString(NexaPP::kConsentKey), "Agreed");
  EXPECT_EQ(SentCount("onEnterGame"), 1);
  EXPECT_FALSE(pp()->ppView->ActiveInHierarchy());
  EXPECT_TRUE(pp()->hdView->ActiveInHierarchy());

  // The advice stays 1.5 s of game time: still there at 1.45 s, gone at 1.5 s.
  Frames(87);
  EXPECT_EQ(Scene(), "ConsentScene");
  // 87 frames are 1.45 s, so about three more should bring the scene change. The tolerance is one
  // frame, with a little extra for rounding.
  EXPECT_NEAR(87 / 60.0 + SecondsUntilScene("StartScene", 1), 1.5, 1.01 / 60);
  EXPECT_EQ(Scene(), "StartScene");
  // The policy scene moves on by build position, so StartScene has to stay at position 1.
  EXPECT_EQ(engine.BuildIndexOf("StartScene"), 1);
}

TEST_F(Consent, OnlyTheExactStoredValueSkipsTheConsentView) {
  struct Case {
    const char* stored;
    bool skips;
  } cases[] = {{"Agreed", true}, {"agreed", false}, {"Agreed ", false}, {"yes", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("stored '") + c.stored + "'");
    // Both the stored value and the list of sent calls are cleared, so that neither the skip nor
    // the count can come from an earlier case.
    Prefs::DeleteAll();
    host::HostBridge::Of(engine).ClearSent();
    // The empty entry writes nothing, so it tests a missing key like that of a first run.
    if (*c.stored) Prefs::SetString(NexaPP::kConsentKey, c.stored);
    Load("ConsentScene");
    EXPECT_EQ(SentCount("onEnterGame"), c.skips ? 1 : 0) << "sent at once when agreed";
    EXPECT_EQ(pp()->ppView->ActiveInHierarchy(), !c.skips);
    EXPECT_EQ(pp()->hdView->ActiveInHierarchy(), c.skips);
  }
}

TEST_F(Consent, ExitAsksTheSdkToQuitAndStoresNothing) {
  Load("ConsentScene");
  Click(pp()->exitBtn.Get());
  EXPECT_EQ(SentCount("ADShowQuit"), 1);
  EXPECT_FALSE(Prefs::HasKey(NexaPP::kConsentKey));
  // Exit only sends a request. The consent view is still there afterwards and its other buttons
  // keep working.
  Click(pp()->policyBtn.Get());
  EXPECT_EQ(SentCount("YinSiZhengCe"), 1);
  EXPECT_EQ(SentCount("onEnterGame"), 0);
}

TEST_F(Consent, TheAgeBadgeShowsOnlyForRatingsOneToFour) {
  struct Case {
    // Pasted into the record as raw JSON, so "\"3\"" arrives as a string and shows no badge, while
    // a plain 3 is a number and shows one.
    const char* age;  // the JSON value
    const char* picture;  // nullptr: no badge
  } cases[] = {{"0", nullptr},           {"5", nullptr},           {"\"3\"", nullptr},
               {"-1", nullptr},          {"1", "Pictures/age_8"},  {"3", "Pictures/age_16"},
               {"4", "Pictures/age_18"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("AGE ") + c.age);
    Prefs::SetString(NexaPP::kConsentKey, "Agreed");
    while (!receiver->ActionCh.empty()) Channel("");  // requests of earlier cases
    Load("ConsentScene");
    // The raw string stops right after "AGE": and the closing brace is added behind the value, for
    // example "AGE":3}.
    Channel(std::string(R"({"channelName":"vivo","SCIauthor":"Kestrel Studio","AGE":)") + c.age + "}");
    Image* badge = pp()->AGE.Get();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->entity().ActiveInHierarchy(), c.picture != nullptr);
    if (c.picture) {
      EXPECT_EQ(badge->sprite.path, c.picture);
    }
  }
}

TEST_F(Consent, PublicationLinesComeFromTheChannelRecordAndTheSceneChangesWithoutOne) {
  Prefs::SetString(NexaPP::kConsentKey, "Agreed");
  Load("ConsentScene");
  Channel(R"({"SCIauthor":"Kestrel Studio","SCInumber":"ISBN 978-0-00","AGE":2})");
  EXPECT_TRUE(pp()->SCI_author->entity().ActiveInHierarchy());
  EXPECT_EQ(pp()->SCI_author->GetText(), "Kestrel Studio");
  EXPECT_EQ(pp()->SCI_number->GetText(), "ISBN 978-0-00");

  // No answer at all: the static parts only, and the start scene still comes at 1.5 s.
  Load("NexaPrivacyPolicy");  // leaves for build position 1 at once
  // The second load gets no channel answer, and the record given to the first one does not carry
  // over: the author line and the badge are hidden again.
  Load("ConsentScene");
  EXPECT_FALSE(pp()->SCI_author->entity().ActiveInHierarchy());
  EXPECT_FALSE(pp()->AGE->entity().ActiveInHierarchy());
  double t = SecondsUntilScene("StartScene", 3);
  EXPECT_NEAR(t, 1.5, 1.5 / 60);
}

TEST_F(Consent, TheDetailsViewShowsThePolicyTextScrolledToTheTop) {
  auto* details = NexaPPDetails::Find();
  ASSERT_NE(details, nullptr) << "made under the receiver from Templates/DPrivacyPolicy";
  EXPECT_EQ(details->entity().Parent(), &receiver->entity());
  Frame();
  EXPECT_FALSE(details->View->ActiveSelf());

  details->show();
  EXPECT_EQ(SentCount("YinSiZhengCeVal"), 1);
  std::string policy(4000, 'x');
  // A line break at every 80th character up to 3920 makes 50 lines, a long text to scroll through.
  for (size_t i = 80; i < policy.size(); i += 80) policy[i] = '\n';
  Deliver("callYSVal", policy);
  EXPECT_TRUE(details->View->ActiveInHierarchy());
  EXPECT_EQ(details->contetText->GetText(), policy);
  // Moves away from the top, which is position 1, so the check below proves that opening the view
  // again scrolls back.
  details->scrollView->SetVerticalPosition(0);

  details->show();
  Deliver("callYSVal", "-1");
  EXPECT_EQ(details->contetText->GetText(), policy) << "-1 keeps the text held";
  EXPECT_FLOAT_EQ(details->scrollView->VerticalPosition(), 1);

  details->hide();
  EXPECT_FALSE(details->View->ActiveSelf());
}

TEST_F(Consent, TheDetailsCanvasMatchesTheScreensLongSide) {
  auto* details = NexaPPDetails::Find();
  ASSERT_NE(details, nullptr);
  auto* canvas = details->GetComponent<Canvas>();
  ASSERT_NE(canvas, nullptr);
  // Turning the screen swaps the reference sides and flips the match value. The scale comes out
  // the same both ways: 1920 / 1024 = 1080 / 576 = 1.875 pixels per unit.
  details->SetUpCanvas(1920, 1080);
  EXPECT_EQ(canvas->matchWidthOrHeight, 1);
  EXPECT_EQ(canvas->referenceResolution, (Vec2{1024, 576}));
  details->SetUpCanvas(1080, 1920);
  EXPECT_EQ(canvas->matchWidthOrHeight, 0);
  EXPECT_EQ(canvas->referenceResolution, (Vec2{576, 1024}));
}

TEST_F(Consent, ThePolicySceneAndTheReceiversPathsLeadOnToTheStartScene) {
  Load("NexaPrivacyPolicy");
  Frame();
  EXPECT_EQ(Scene(), "StartScene") << "the policy scene passes straight on";

  Load("MenuScene");
  Deliver("OpenPrivacyPolicy", "");
  Frame();
  EXPECT_EQ(Scene(), "StartScene") << "through the policy scene";

  // "callSHowPP" acts only where the policy scene's component is.
  Load("MenuScene");
  Deliver("callSHowPP", "jump");
  Frame();
  // The receiver takes the message, but without the policy component in this scene nothing
  // changes.
  EXPECT_EQ(Scene(), "MenuScene");
  engine.LoadScene("NexaPrivacyPolicy");
  // The load is applied by hand with no frame in between, so the message below is already waiting
  // when the new scene runs its first frame.
  engine.ApplyPendingSceneLoad();
  host::Deliver("ClientIdeMessage", "callSHowPP", "jump");  // handed out before it starts
  Frame();
  EXPECT_EQ(Scene(), "StartScene");

  // A scene button's Navigator loads by build position.
  Load("MenuScene");
  Entity* button = engine.CreateEntity("Back");
  // The position is looked up by scene name, so this check survives a change in the build order.
  button->AddComponent<Navigator>()->NavigateTo(engine.BuildIndexOf("LoadHomeScene"));
  Frame();
  EXPECT_EQ(Scene(), "LoadHomeScene");
}

}  // namespace
}  // namespace km::game::testing
