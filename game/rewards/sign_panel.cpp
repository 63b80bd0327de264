/*
 * Draws the sign-in calendar and carries out the two ways of signing a slot. DrawCalendar reads
 * the store into `calendar_` and sets the markers, so a button press acts on the state of the last
 * drawing. Sign and BuSign change `calendar_`, grant the coins, write the records and draw again.
 * The write has to come before the redraw, which would otherwise replace the change with the old
 * stored values.
 */
#include "game/rewards/sign_panel.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/store/prefs.h"
#include "game/bridge/ad_show.h"
#include "game/bridge/client_ide_system.h"
#include "game/panels/main_panel.h"
#include "game/panels/ride_actions.h"
#include "game/progress/brawn_manager.h"
#include "game/ui/tips_panel.h"
#include "game/ui/ui_manager.h"

namespace km::game {

KM_REGISTER_COMPONENT(SignPanel);

void SignPanel::VisitFields(FieldVisitor& v) {
  BasePanel::VisitFields(v);
  v.Field("closeBtn", closeBtn);
  v.Field("checkInButtons", checkInButtons);
  v.Field("rewardDay", rewardDay);
}

bool SignPanel::CheckLayout() {
  bool ok = BasePanel::CheckLayout();
  ok = Require(bool(closeBtn), "closeBtn") && ok;
  // Init indexes the list up to kSignSlots without a size test of its own, so a shorter list must
  // be refused here.
  ok = Require(checkInButtons.size() == size_t(kSignSlots), "checkInButtons (seven days)") && ok;
  for (auto& day : checkInButtons)
    ok = Require(day && day->ChildCount() >= 6, "a day with markers 3, 4 and 5") && ok;
  return ok;
}

void SignPanel::Init() {
  BindWithSound(closeBtn.Get(), [] { UIManager::Instance().HidePanel(kPanelName); });
  // Our layouts do not bind methods: each day's buttons are bound here.
  for (int i = 0; i < kSignSlots; ++i) {
    // The lambdas below copy `i`, so each button keeps its own day, and pass it on counted from 1.
    // A day whose layout lacks a button is left unbound.
    Entity* day = checkInButtons[i].Get();
    if (Entity* b = day->Find("Today/SignBtn"))
      if (auto* btn = b->GetComponent<Button>()) BindWithSound(btn, [this, i] { Sign(i + 1); });
    if (Entity* b = day->Find("Missed/BuSignBtn"))
      if (auto* btn = b->GetComponent<Button>()) BindWithSound(btn, [this, i] { BuSign(i + 1); });
  }
  DrawCalendar();
}

void SignPanel::ShowPanel() {
  BasePanel::ShowPanel();
  DrawCalendar();  // the day may have changed since the panel was last shown
  AdShow::AdCom();
}

void SignPanel::HidePanel(std::function<void()> cellBack) {
  BasePanel::HidePanel(std::move(cellBack));
  AdShow::AdHome();
}

void SignPanel::DrawCalendar() {
  // Replaces the whole state, including changes not yet written to the store.
  calendar_ = SignCalendar::Read(Clock::Now());
  diffDay = calendar_.diffDay;
  checkInRecords = calendar_.Drawn();
  for (int i = 0; i < kSignSlots && i < int(checkInButtons.size()); ++i) {
    Entity* day = checkInButtons[i].Get();
    if (!day || day->ChildCount() < 6) continue;
    Entity* missed = day->Child(3);
    Entity* today = day->Child(4);
    Entity* done = day->Child(5);
    const int s = checkInRecords[i];
    if (s == kSignOpen && i == diffDay) {
      missed->SetActive(false);
      today->SetActive(true);
      done->SetActive(false);
    } else if (s == kSignNotSigned) {
      // Today's slot can be stored as 1, because WriteRecords saves the days ahead that way. With
      // `diffDay` 2, slot 2 therefore still shows its sign button, while slots 1 and 4 in the same
      // state show the missed marker.
      missed->SetActive(i != diffDay);
      today->SetActive(i == diffDay);
      done->SetActive(false);
    } else if (s == kSignSigned) {
      missed->SetActive(false);
      today->SetActive(false);
      done->SetActive(true);
    }
    // A day after today shows as not signed yet, without the make-up: a video cannot sign
    // a day that has not come.
    const bool makeUp = calendar_.CanMakeUp(i);
    // Exactly one of the make-up button and the hint is switched on.
    if (Entity* bu = missed->Find("BuSignBtn")) bu->SetActive(makeUp);
    if (Entity* hint = missed->Find("Hint")) hint->SetActive(!makeUp);
  }
}

void SignPanel::WriteRecords() {
  // The states as drawn: later days not signed are stored as 1.
  const auto states = calendar_.Drawn();
  for (int i = 0; i < kSignSlots; ++i)
    Prefs::SetInt("CheckInRecord" + std::to_string(i), states[i]);
  Prefs::Save();
}

void SignPanel::Sign(int id) {
  signId = id - 1;
  if (!calendar_.CanSignToday()) {
    if (calendar_.count >= 1 && diffDay <= 0) {
      AdShow::AdAlert("今日已签到!", "Signed in!");
      return;
    }
    Log::Info("今日已签到");
  } else {
    if (calendar_.newCycle) {
      Log::Info(fmt::format("sign-in: the cycle of {} is over; a new one starts today", calendar_.checkDay));
      calendar_.records.fill(kSignOpen);
      // Must be cleared before WriteRecords: Drawn fills every slot with open while this is set,
      // which would wipe out the signature made below.
      calendar_.newCycle = false;
      diffDay = 0;
    }
    calendar_.records[diffDay] = kSignSigned;
    int open = 0;
    for (int s : calendar_.records) open += s == kSignOpen;
    Log::Info(fmt::format("今日签到成功，未签到天数为{}", open));
    // The count runs on from one cycle to the next; Read only asks whether it is at least 1.
    Prefs::SetInt("checkDayCount", calendar_.count + 1);
    // Written on slot 0 only, since later slots are measured from this date. Setting it on the
    // third day would turn that day back into slot 0.
    if (diffDay == 0) Prefs::SetString("checkDay", ShortDate(Clock::Now()));
    GetReward(diffDay);
  }
  // Its closing Save comes after the count and date were set above. An already signed day also
  // passes through here, so its records are written and drawn again.
  WriteRecords();
  DrawCalendar();
}

void SignPanel::BuSign(int id) {
  signId = id - 1;
  Log::Info(fmt::format("补签{}", signId));
  // The callback gets its own copy, because another press can change `signId` while the video
  // plays.
  const int slot = signId;
  ClientIdeSystem::Control("ADShowVideo", "sign", true, BoolCallback([slot](bool ok) {
                             // The panel may have closed while the video played.
                             auto* self = UIManager::Instance().GetPanel<SignPanel>();
                             if (!ok) {
                               AdShow::AdAlert("观看完整视频才能补签成功!",
                                               "Only by watching the complete video can the "
                                               "endorsement be successful!");
                               return;
                             }
                             if (!self || slot < 0 || slot >= kSignSlots) {
                               Log::Error(fmt::format("sign-in: make-up of slot {} has no calendar", slot));
                               return;
                             }
                             // A make-up marks just the slot; the sign-in count and the cycle's
                             // first day stay as they are.
                             self->calendar_.records[slot] = kSignSigned;
                             self->GetReward(slot);
                             self->WriteRecords();
                             self->DrawCalendar();
                           }));
}

void SignPanel::GetReward(int today) {
  const int coins = SignCoins(today);
  BrawnManager::Instance().AddCoins(coins);
  // The coins are already added, so the tip only reports them. The main menu is looked up when the
  // callback runs, as it may not be open.
  if (auto* tip = UIManager::Instance().ShowPanel<TipsPanel>())
    tip->UpdateContext(1, coins, [] {
      if (auto* main = UIManager::Instance().GetPanel<MainPanel>()) {
        main->ChangeBrawn();
        main->ChangeCoins();
      }
    });
}

}  // namespace km::game
