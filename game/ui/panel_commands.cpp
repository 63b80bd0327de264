// Scenario commands that open panels through the panel manager, the way the game does.
#include <fmt/format.h>

#include "engine/core/scenario.h"
#include "game/ui/language_manager.h"
#include "game/ui/msg_panel.h"
#include "game/ui/tips_panel.h"
#include "game/ui/ui_manager.h"

namespace km::game {
namespace {

// The type arrives as text, so one command serves every panel the manager can show by name. A
// failed showing fails the command; otherwise one frame is run before the next command.
ScenarioRegistrar showPanel{
    "show-panel", "show-panel TYPE (shows the panel of that type, e.g. PausePanel)",
    [](ScenarioContext& ctx, const std::vector<std::string>& a) {
      ScenarioContext::Arity(a, 1, 1, "show-panel TYPE");
      if (!UIManager::Instance().ShowPanel(a[0]))
        ScenarioContext::Fail(fmt::format("panel '{}' could not be shown (see the log)", a[0]));
      ctx.RunFrame();
    }};

ScenarioRegistrar hidePanel{"hide-panel", "hide-panel TYPE (closes it through the manager)",
                            [](ScenarioContext& ctx, const std::vector<std::string>& a) {
                              ScenarioContext::Arity(a, 1, 1, "hide-panel TYPE");
                              // An unregistered name fails here, so a scenario notices a misspelt
                              // type or a panel that is not open instead of carrying on.
                              if (!UIManager::Instance().IsRegistered(a[0]))
                                ScenarioContext::Fail(
                                    fmt::format("panel '{}' is not open", a[0]));
                              UIManager::Instance().HidePanel(a[0]);
                              ctx.RunFrame();
                            }};

ScenarioRegistrar showTip{
    "show-tip", "show-tip coins|energy AMOUNT (the reward tip, filled as a reward fills it)",
    [](ScenarioContext& ctx, const std::vector<std::string>& a) {
      ScenarioContext::Arity(a, 2, 2, "show-tip coins|energy AMOUNT");
      // The word coins becomes 1 and energy 2, the kinds handed to UpdateContext; 0 stands for any
      // other word and fails before a panel is opened.
      int kind = a[0] == "coins" ? 1 : a[0] == "energy" ? 2 : 0;
      if (kind == 0) ScenarioContext::Fail("the kind must be coins or energy, got '" + a[0] + "'");
      long long amount = ScenarioContext::Integer(a[1], "AMOUNT");
      auto* tip = UIManager::Instance().ShowPanel<TipsPanel>();
      // The code relies on Fail not returning, as tip is used unchecked below.
      if (!tip) ScenarioContext::Fail("the reward tip could not be shown (see the log)");
      // The tip is filled after the showing because ShowPanel is what yields the panel; the frame
      // is run only once the values are set.
      tip->UpdateContext(kind, int(amount), nullptr);
      ctx.RunFrame();
    }};

ScenarioRegistrar showMsg{
    "show-msg",
    "show-msg \"text\" | show-msg \"中文\" \"English\" (the message dialog; with two texts, "
    "the one of the current language)",
    [](ScenarioContext& ctx, const std::vector<std::string>& a) {
      // One or two texts are accepted. A single text is shown as it stands in either language;
      // with two, the Chinese one comes first and ChooseText picks between them.
      ScenarioContext::Arity(a, 1, 2, "show-msg TEXT | show-msg CHINESE ENGLISH");
      auto* msg = UIManager::Instance().ShowPanel<MsgPanel>();
      if (!msg) ScenarioContext::Fail("the message dialog could not be shown");
      msg->SetMessage(a.size() == 2 ? ChooseText(a[0], a[1]) : a[0]);
      ctx.RunFrame();
    }};

}  // namespace
}  // namespace km::game
