/*
 * Runs the menu as animator flags plus values kept in Prefs. OnStart fills in defaults, finds the
 * animator, then draws the level grid and its ring; after that, button handlers, which Call can
 * reach by name, flip flags and write the store. The market shares one page index, bikekac:
 * handlers change it, and OnUpdate makes the page objects and the buy and select buttons follow.
 * Both ways into a ride put a scene name in leveladiney and let levelAc load it after the loading
 * delay.
 */
#include "game/legacy/menu_control.h"

#include <fmt/format.h>

#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/log_quote.h"
#include "engine/store/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/analytics/analytics_client.h"
#include "game/legacy/legacy_keys.h"
#include "game/legacy/legacy_ride.h"
#include "game/locale/current_language.h"

namespace km::game {

namespace {

// The label of a selected, owned bike ("已选择" in Chinese).
const std::string& SelectedText() {
  // Static because the function returns a reference; the language is read on each call, so a
  // change shows at the next relabelling.
  static const std::string zh = "已选择", en = "Selected";
  return CurrentLanguage() == Language::Chinese ? zh : en;
}

const char* PriceLabel(int page) {
  switch (page) {
    case 2: return "$ 500";
    case 3: return "$ 1500";
    case 4: return "$ 5000";
  }
  return "";
}

// Indexed by page number. Slots 0 and 1 are null because page 1 is owned without a key, so check
// for 2..4 before using an entry as a key.
const char* const kOwnedKey[MenuControl::kPages + 1] = {nullptr, nullptr, legacy_keys::kMarket2,
                                                         legacy_keys::kMarket3,
                                                         legacy_keys::kMarket4};

// The range test runs before the lookup, so a null key never reaches Prefs; page 5 is simply not
// owned.
bool Owned(int page) {
  return page == 1 || (page >= 2 && page <= 4 && Prefs::GetInt(kOwnedKey[page]) == 1);
}

// The level keys "1".."23" as texts, made once (the grid reads them on every redraw).
const std::string& LevelKey(int k) {
  // Slot 0 is filled too, so the index equals the number: LevelKey(7) is "7". There is no bounds
  // check; k must stay within 0..kLevels.
  static const auto keys = [] {
    std::array<std::string, MenuControl::kLevels + 1> a;
    for (int i = 0; i <= MenuControl::kLevels; ++i) a[i] = std::to_string(i);
    return a;
  }();
  return keys[k];
}

void SetLabel(Text* t, const std::string& s) {
  if (t && t->GetText() != s) t->SetText(s);
}

void Show(const Ref<Entity>& e, bool on) {
  if (Entity* x = e.Get(); x && x->ActiveSelf() != on) x->SetActive(on);
}

}  // namespace

// anim_, shownBalance_ and loggedPage2_ are left out: they are run state that OnStart and OnUpdate
// set.
void MenuControl::VisitFields(FieldVisitor& v) {
  v.Field("animobj", animobj);
  v.Field("level", level);
  v.Field("yesil", yesil);
  v.Field("kirmizi", kirmizi);
  v.Field("donmekac", donmekac);
  v.Field("leveladiney", leveladiney);
  v.Field("market", market);
  v.Field("market1", market1);
  v.Field("market2", market2);
  v.Field("market3", market3);
  v.Field("market4", market4);
  v.Field("sec", sec);
  v.Field("al", al);
  v.Field("bikekac", bikekac);
  v.Field("para", para);
  v.Field("genelpara", genelpara);
  v.Field("bike2", bike2);
  v.Field("bike3", bike3);
  v.Field("bike4", bike4);
  v.Field("bike1", bike1);
  v.Field("tiltMark", tiltMark);
  v.Field("buttonMark", buttonMark);
}

Entity* MenuControl::Page(int p) const {
  switch (p) {
    case 1: return market1.Get();
    case 2: return market2.Get();
    case 3: return market3.Get();
    case 4: return market4.Get();
  }
  return nullptr;
}

Text* MenuControl::PageLabel(int p) const {
  switch (p) {
    case 1: return bike1.Get();
    case 2: return bike2.Get();
    case 3: return bike3.Get();
    case 4: return bike4.Get();
  }
  return nullptr;
}

// Does nothing without an animator, so the handlers still do their store work when animobj has
// none.
void MenuControl::SetParam(const char* name, bool value) {
  if (Animator* a = anim_.Get()) a->SetBool(name, value);
}

// Reads false without an animator, which sends backButton down its else branch.
bool MenuControl::Param(const char* name) const {
  Animator* a = anim_.Get();
  return a && a->GetBool(name);
}

void MenuControl::OnEnable() { SetSelectText(); }

void MenuControl::OnStart() {
  using namespace legacy_keys;
  // Pages count from 1, so a stored 0 means no choice yet and becomes bike 1.
  if (Prefs::GetInt(kSecilen) == 0) Prefs::SetInt(kSecilen, 1);
  Show(market, false);
  for (int p = 1; p <= kPages; ++p)
    if (Entity* e = Page(p)) e->SetActive(false);
  AnalyticsClient::Of(engine()).StartTracking();
  // Tilt is made the default once only; without this guard a later choice of buttons would be
  // overwritten at every start.
  if (Prefs::GetInt(kIlkgiris) == 0) {
    Prefs::SetInt(kIlkgiris, 1);
    Prefs::SetInt(kTilt, 1);
  }
  // Undoes the flag FreeModeButon stores, so each visit to the menu starts outside free mode.
  Prefs::SetInt(kFree, 0);
  Prefs::Save();
  // Must come before the first SetParam, which silently drops its value while anim_ is empty.
  anim_ = animobj ? Ref<Animator>(animobj->GetComponent<Animator>()) : Ref<Animator>();
  if (!anim_) Log::Error("MenuControl: no animator on animobj; the screens stay as laid out");
  SetParam("TopToPlay", true);
  // donmekontrol changes this only when it finds a finished level, so the reset puts the ring on
  // level 1 when there is none.
  donmekac = 1;
  kontrol();
  donmekontrol();
  ShowSteeringChoice();
}

void MenuControl::kontrol() {
  // Entry 0 is not used, so 24 buttons need 25 entries. A shorter list is logged and the entries
  // it does have are still drawn.
  if (static_cast<int>(level.size()) <= kLevels) {
    Log::Error(fmt::format("MenuControl: {} level buttons, the grid needs {}", level.size(),
                           kLevels + 1));
  }
  for (int k = 1; k <= kLevels && k < static_cast<int>(level.size()); ++k) {
    Entity* e = level[k].Get();
    if (!e) continue;
    // Only the level just before counts: key "4" at 1 opens level 5 whatever keys "1" to "3" hold.
    bool open = k == 1 || Prefs::GetInt(LevelKey(k - 1)) == 1;
    if (auto* img = e->GetComponent<Image>()) img->color = open ? yesil : kirmizi;
    if (auto* b = e->GetComponent<Button>()) b->interactable = open;
    if (auto* t = e->GetComponentInChildren<Text>(true)) SetLabel(t, open ? LevelKey(k) : "LOCK");
  }
}

// The highlight is the level button's child with the spinning ring.
void MenuControl::donmekontrol() {
  // Gives null for a list that is too short, an empty entry or a button without the child, so the
  // callers need one check.
  auto ring = [this](int k) -> Entity* {
    Entity* e = k < static_cast<int>(level.size()) ? level[k].Get() : nullptr;
    return e ? e->Find("Donme") : nullptr;
  };
  for (int k = 1; k <= kLevels; ++k)
    if (Entity* r = ring(k)) r->SetActive(false);
  // The last match wins: with keys "1", "2" and "5" at 1, donmekac ends at 6. Stopping before
  // kLevels keeps k + 1 at 24 or less.
  for (int k = 1; k < kLevels; ++k)
    if (Prefs::GetInt(LevelKey(k)) == 1) donmekac = k + 1;
  if (Entity* r = ring(donmekac)) r->SetActive(true);
}

void MenuControl::TapToPlay_But() {
  SetParam("TopToPlay", false);
  SetParam("Menu", true);
}

void MenuControl::LevelSec_But() {
  SetParam("Level", true);
  SetParam("Settings", false);
  SetParam("LevelBekle", false);
}

void MenuControl::Settings_But() {
  AnalyticsClient::Of(engine()).Hit("menu", "playarcade", "buton");
  SetParam("Settings", true);
  SetParam("Level", false);
  SetParam("LevelBekle", false);
  ShowSteeringChoice();
}

void MenuControl::tiltkontrol() {
  Prefs::SetInt(legacy_keys::kTilt, 1);
  Prefs::Save();
  SetParam("Settings", false);
  ShowSteeringChoice();
}

void MenuControl::buttonkontrol() {
  Prefs::SetInt(legacy_keys::kTilt, 0);
  Prefs::Save();
  SetParam("Settings", false);
  ShowSteeringChoice();
}

void MenuControl::ShowSteeringChoice() {
  // Any stored value other than 1 counts as button steering, the same test levelAc uses.
  bool tilt = Prefs::GetInt(legacy_keys::kTilt) == 1;
  Show(tiltMark, tilt);
  Show(buttonMark, !tilt);
}

// The name is kept in a member because levelAc runs kLoadingSeconds later and reads it then.
void MenuControl::levelgonder(const std::string& leveladi) {
  leveladiney = leveladi;
  SetParam("Level", false);
  SetParam("Menu", false);
  SetParam("Loading", true);
  Invoke([this] { levelAc(); }, kLoadingSeconds);
}

void MenuControl::levelAc() {
  AnalyticsClient::Of(engine()).Hit("menu", "levelac", "buton");
  // The steering choice is read here, when the delay is over, and handed to the ride before its
  // scene is requested.
  LegacyRide::Prepare(engine(), leveladiney, Prefs::GetInt(legacy_keys::kTilt) == 1);
  if (!engine().LoadScene(leveladiney)) {
    // A scene name the build does not have: back to the menu rather than a loading screen
    // for ever.
    Log::Error("MenuControl: no scene " + Quote(leveladiney) + " to load; back to the menu");
    SetParam("Loading", false);
    SetParam("Menu", true);
  }
}

void MenuControl::FreeModeButon() {
  AnalyticsClient::Of(engine()).Hit("menu", "freemod", "buton");
  SetParam("Settings", false);
  SetParam("Level", false);
  SetParam("Menu", false);
  SetParam("Loading", true);
  leveladiney = "Free";
  Invoke([this] { levelAc(); }, kLoadingSeconds);
  // Set after Invoke yet still in time, since levelAc waits out the loading delay first.
  Prefs::SetInt(legacy_keys::kFree, 1);
  Prefs::Save();
}

void MenuControl::backButton() {
  // Goes back one step at a time: an open level or settings page closes first, and only the next
  // call returns to the tap-to-play screen.
  if (Param("Settings") || Param("Level")) {
    SetParam("Level", false);
    SetParam("Settings", false);
  } else {
    SetParam("Menu", false);
    SetParam("TopToPlay", true);
  }
}

void MenuControl::SkorTablosu() {
  Show(market, true);
  Show(market1, true);
  // Opens on page 1; OnUpdate then hides whichever page was left showing last time.
  bikekac = 1;
  SetParam("LevelBekle", true);
  SetParam("Settings", false);
  SetSelectText();
}

void MenuControl::CloseMarket() {
  Show(market, false);
  SetParam("LevelBekle", false);
}

void MenuControl::marketIleri() {
  // Stops at the last page instead of wrapping round. Only the index and labels change here;
  // OnUpdate swaps the page objects.
  bikekac = std::min(bikekac + 1, kPages);
  SetSelectText();
}

void MenuControl::marketGeri() {
  bikekac = std::max(bikekac - 1, 1);
  SetSelectText();
}

// An unowned page shows its price, an owned one the selected text or nothing. With bikes 2 and 3
// owned and 3 selected, pages 1 and 2 are blank, 3 reads as selected and 4 shows "$ 5000".
void MenuControl::SetSelectText() {
  const int secilen = Prefs::GetInt(legacy_keys::kSecilen);
  SetLabel(bike1.Get(), secilen == 1 ? SelectedText() : std::string());
  for (int p = 2; p <= kPages; ++p) {
    if (!Owned(p)) SetLabel(PageLabel(p), PriceLabel(p));
    else SetLabel(PageLabel(p), secilen == p ? SelectedText() : std::string());
  }
}

void MenuControl::MarketBuy() {
  const int page = bikekac;
  const int balance = Prefs::GetInt(legacy_keys::kPara);
  // The page test guards both table lookups below. On page 2 a balance of 500 buys and leaves 0,
  // while 499 changes nothing.
  if (page >= 2 && page <= kPages && balance >= kPrice[page]) {
    Prefs::SetInt(legacy_keys::kPara, balance - kPrice[page]);
    Prefs::SetInt(kOwnedKey[page], 1);
    // Buying also selects the bike.
    Prefs::SetInt(legacy_keys::kSecilen, page);
    // A purchase is saved at once: a run that ends now keeps the bike it paid for.
    Prefs::Save();
    Show(al, false);
    Show(sec, true);
    SetLabel(PageLabel(page), SelectedText());
    Log::Info(fmt::format("legacy market: bike {} bought for {}, {} left", page, kPrice[page],
                          balance - kPrice[page]));
  }
  // Redraws every label, so the bike selected before a purchase loses its selected text.
  SetSelectText();
}

void MenuControl::MarketSec() {
  // Takes the page as owned: OnUpdate shows `sec` only on an owned page.
  Prefs::SetInt(legacy_keys::kSecilen, bikekac);
  Prefs::Save();
  if (bikekac >= 2 && bikekac <= kPages) SetLabel(PageLabel(bikekac), SelectedText());
  SetSelectText();
}

void MenuControl::ShowBalance() {
  const int balance = Prefs::GetInt(legacy_keys::kPara);
  // shownBalance_ starts at -1, so a balance of 0 is still written once. With no label it stays
  // unchanged, and a label set later gets its text.
  if (balance == shownBalance_ || !genelpara) return;
  shownBalance_ = balance;
  genelpara->SetText(fmt::format("$ {}", balance));
}

// The market's frame update: the balance, and per page its own object and the buy or select
// button. Everything is set only when it changes, so a steady frame allocates nothing.
void MenuControl::OnUpdate() {
  ShowBalance();
  // Clamps a copy, so a bikekac of 7 shows page 4 while the field keeps its value.
  const int page = std::clamp(bikekac, 1, kPages);
  const bool owned = page == 1 || Owned(page);
  Show(sec, owned);
  Show(al, !owned);
  for (int p = 1; p <= kPages; ++p) {
    Entity* e = Page(p);
    if (e && e->ActiveSelf() != (p == page)) e->SetActive(p == page);
  }
  // The page-2 line says whether bike 2 is owned; written when that changes, not per frame.
  if (page == 2 && loggedPage2_ != int(owned)) {
    loggedPage2_ = int(owned);
    Log::Info(owned ? "burası" : "digeri");
  } else if (page != 2) {
    // Forgetting the last state makes a return to page 2 log again.
    loggedPage2_ = -1;
  }
}

bool MenuControl::Call(const std::string& name) {
  struct Op {
    const char* name;
    void (MenuControl::*fn)();
  };
  // Holds only handlers without parameters, so levelgonder, which takes a scene name, cannot be
  // listed. A handler missing from this table cannot be called by name.
  static constexpr Op kOps[] = {
      {"TapToPlay_But", &MenuControl::TapToPlay_But}, {"LevelSec_But", &MenuControl::LevelSec_But},
      {"Settings_But", &MenuControl::Settings_But},   {"tiltkontrol", &MenuControl::tiltkontrol},
      {"buttonkontrol", &MenuControl::buttonkontrol}, {"FreeModeButon", &MenuControl::FreeModeButon},
      {"backButton", &MenuControl::backButton},       {"SkorTablosu", &MenuControl::SkorTablosu},
      {"marketIleri", &MenuControl::marketIleri},     {"marketGeri", &MenuControl::marketGeri},
      {"MarketBuy", &MenuControl::MarketBuy},         {"MarketSec", &MenuControl::MarketSec},
      {"CloseMarket", &MenuControl::CloseMarket},
  };
  for (const Op& op : kOps)
    if (name == op.name) {
      (this->*op.fn)();
      return true;
    }
  Log::Error("MenuControl: no operation " + Quote(name));
  return false;
}

KM_REGISTER_COMPONENT(MenuControl);

}  // namespace km::game
