/*
 * Checks how the game picks its language and how that choice reaches labels and pictures. A table
 * first covers the mapping from a locale name to a language; the later tests go through the
 * environment variables, the override and the manager component. The chosen language and the
 * override belong to the current engine, so each of those tests creates its Engine before touching
 * LanguageManager. The environment belongs to the whole process, so a fixture saves and restores
 * it around each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/ui/language_image_component.h"
#include "game/ui/language_manager.h"
#include "game/ui/language_text_component.h"

namespace km::game {
namespace {

// Chinese needs the language part to be exactly "zh" in either case, followed by the end or a
// separator such as "_", "-" or "@". In "zha" a letter follows, so it falls to English, as does
// the too short "z". English is the answer for everything else, the empty string included.
TEST(Language, ChoiceOverATableOfLocales) {
  struct Case {
    const char* locale;
    Language want;
  } cases[] = {
      {"zh", Language::Chinese},          {"zh_CN", Language::Chinese},
      {"zh_CN.UTF-8", Language::Chinese}, {"zh_TW", Language::Chinese},
      {"zh_TW.Big5", Language::Chinese},  {"zh_HK.UTF-8", Language::Chinese},
      {"zh_SG", Language::Chinese},       {"zh-Hant", Language::Chinese},
      {"ZH_cn", Language::Chinese},       {"zh@pinyin", Language::Chinese},
      {"ja_JP.UTF-8", Language::English}, {"ko_KR", Language::English},
      {"en_US.UTF-8", Language::English}, {"de_DE", Language::English},
      {"C", Language::English},           {"POSIX", Language::English},
      {"", Language::English},            {"zha", Language::English},  // Zhuang, not Chinese
      {"z", Language::English},
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageFromLocale(c.locale), c.want) << c.locale;
}

// Sets the three locale variables for one test and puts them back after it.
class LocaleEnv : public ::testing::Test {
 protected:
  // Copies each value into a string, because the pointer from getenv may stop being valid once
  // setenv changes the variable. A variable that is not set leaves its slot empty.
  void SetUp() override {
    for (const char* v : kVars)
      if (const char* s = std::getenv(v)) saved_[Index(v)] = s;
  }
  // A variable that was unset before the test is removed again and not set to "", so the process
  // gets back exactly the state it had.
  void TearDown() override {
    for (const char* v : kVars) {
      auto& s = saved_[Index(v)];
      if (s) setenv(v, s->c_str(), 1);
      else unsetenv(v);
    }
  }
  // Null unsets a variable while "" sets it to an empty value; the table below needs both. The
  // arguments follow the order of kVars.
  void Set(const char* all, const char* messages, const char* lang) {
    const char* values[] = {all, messages, lang};
    for (int i = 0; i < 3; ++i)
      if (values[i]) setenv(kVars[i], values[i], 1);
      else unsetenv(kVars[i]);
  }
  // Set pairs its values with these names by position, so the two orders must change together.
  static constexpr const char* kVars[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  static int Index(const char* v) {
    for (int i = 0; i < 3; ++i)
      if (std::string(kVars[i]) == v) return i;
    // Not reached by the calls here, which pass names taken from kVars itself.
    return 0;
  }
  // The optional tells a variable that was unset from one that was set to an empty value.
  std::optional<std::string> saved_[3];
};

TEST_F(LocaleEnv, SystemLanguageFromLcAllThenLcMessagesThenLang) {
  Engine engine;  // the --lang choice is the run's, so the engine's
  struct Case {
    const char *all, *messages, *lang;
    Language want;
  } cases[] = {
      {"zh_TW.UTF-8", "en_US", "en_US", Language::Chinese},
      {"en_US.UTF-8", "zh_CN", "zh_CN", Language::English},
      {nullptr, "zh_HK", "en_GB", Language::Chinese},
      {"", "", "zh_SG.UTF-8", Language::Chinese},  // empty values do not count
      {nullptr, nullptr, "ja_JP", Language::English},
      {nullptr, nullptr, nullptr, Language::English},
  };
  // The whole table runs before the first SetOverride, since an override beats the environment and
  // would decide every row.
  for (const auto& c : cases) {
    Set(c.all, c.messages, c.lang);
    EXPECT_EQ(LanguageManager::ChooseLanguage(), c.want)
        << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
  // The environment alone would give English here, so Chinese can only come from the override. The
  // second half turns this round, with a Chinese LC_ALL against an English override.
  Set(nullptr, nullptr, "ja_JP");
  LanguageManager::SetOverride(Language::Chinese);  // --lang zh
  EXPECT_EQ(LanguageManager::ChooseLanguage(), Language::Chinese);
  Set("zh_CN", nullptr, nullptr);
  LanguageManager::SetOverride(Language::English);  // --lang en
  EXPECT_EQ(LanguageManager::ChooseLanguage(), Language::English);
}

TEST_F(LocaleEnv, FirstManagerChoosesAndLaterOnesRemoveThemselves) {
  Set("zh_CN.UTF-8", nullptr, nullptr);
  Engine engine;
  engine.SetBuildList({"MenuScene", "GameScene"});
  // Every scene load creates another manager, which gives the first one a duplicate to outlive
  // each time.
  engine.SetSceneBuilder([&](Scene&) {
    engine.CreateEntity("LanguageManager")->AddComponent<LanguageManager>();
    return true;
  });
  EXPECT_EQ(LanguageManager::mLanguage, Language::English) << "English until a manager starts";
  engine.LoadScene("MenuScene");
  // Loads the scene without a frame, so the single Frame after it is the one in which the manager
  // starts and chooses.
  engine.ApplyPendingSceneLoad();
  engine.Frame(1.0 / 60);
  EXPECT_EQ(LanguageManager::mLanguage, Language::Chinese);
  EXPECT_TRUE(LanguageManager::isLoad());

  // Going back to MenuScene covers a repeated scene as well as a new one. One manager left each
  // time, with the language still Chinese at the end, shows that the choice survives the loads.
  for (const char* scene : {"GameScene", "MenuScene"}) {
    engine.LoadScene(scene);
    engine.Frame(1.0 / 60);  // the load at the end of this frame
    engine.Frame(1.0 / 60);  // the new manager starts and removes itself
    engine.Frame(1.0 / 60);
    EXPECT_EQ(engine.FindObjectsOfType<LanguageManager>(true).size(), 1u) << scene;
  }
  EXPECT_EQ(LanguageManager::mLanguage, Language::Chinese);
}

TEST_F(LocaleEnv, TextsAndPicturesFollowTheLanguage) {
  Engine engine;
  // Set before the manager starts, so its choice does not depend on the machine's locale.
  LanguageManager::SetOverride(Language::Chinese);
  engine.SetBuildList({"MenuScene"});
  // The scene is built empty, so the load further down brings in no labels of its own.
  engine.SetSceneBuilder([](Scene&) { return true; });
  engine.CreateEntity("LanguageManager")->AddComponent<LanguageManager>();
  engine.Frame(1.0 / 60);

  // Both "*" and the two characters backslash and n become a line break, in either language:
  // "a\\nb*c" is shown as three lines. The Chinese short forms are replaced only when they make up
  // the whole text, so "对" becomes "确定" but "对吗" stays.
  struct Case {
    const char *chinese, *english, *shownChinese, *shownEnglish;
  } cases[] = {
      {"对", "Yes", "确定", "Yes"},  // the short layout texts become their full forms
      {"不", "No", "取消", "No"},
      {"加载", "Load", "加载中", "Load"},
      {"戏", "Play", "开始", "Play"},
      {"附件", "Parts", "配件", "Parts"},
      {"范围", "Aim", "开始射击", "Aim"},
      {"对吗", "Right?", "对吗", "Right?"},  // only whole texts are replaced
      {"第一行*第二行", "one\\ntwo", "第一行\n第二行", "one\ntwo"},
      {"a\\nb*c", "x*y\\nz", "a\nb\nc", "x\ny\nz"},
      {"", "", "layout", "layout"},  // unset: the layout's text stays
  };
  std::vector<LanguageTextComponent*> comps;
  Entity* hidden = engine.CreateEntity("Hidden");
  // Without this the labels and the picture would go with the old scene when MenuScene loads, and
  // the pointers in `comps` would dangle.
  engine.KeepAcrossScenes(hidden);
  for (const auto& c : cases) {
    Entity* e = engine.CreateEntity("Label", hidden);
    e->AddComponent<Text>()->SetText("layout");
    // The component is made apart from the entity so that its texts are already filled in when it
    // is attached.
    auto comp = std::make_shared<LanguageTextComponent>();
    comp->ChineseText = c.chinese;
    comp->EnglishText = c.english;
    comps.push_back(static_cast<LanguageTextComponent*>(e->Attach(comp, true)));
  }
  Entity* pic = engine.CreateEntity("Picture", hidden);
  auto* img = pic->AddComponent<Image>();
  auto* limg = pic->AddComponent<LanguageImageComponent>();
  limg->ChineseSprite = {"Pictures/zh_title"};
  limg->EnglishSprite = {"Pictures/en_title"};
  // No frame has run since the labels were made, so a hook that waits for a frame cannot have set
  // their texts. The language change itself has to reach them while they are inactive.
  hidden->SetActive(false);

  // Capturing begins after the manager has started, so a line logged by its start cannot satisfy
  // the checks below.
  LogCapture log;
  // Assigning mLanguage does not update the labels by itself; ChangLanguge applies it here, and
  // the scene load does so further down.
  LanguageManager::mLanguage = Language::English;
  LanguageManager::ChangLanguge();  // inactive ones too
  EXPECT_TRUE(log.Contains("English======================="));
  for (size_t i = 0; i < comps.size(); ++i)
    EXPECT_EQ(comps[i]->entity().GetComponent<Text>()->text, cases[i].shownEnglish) << i;
  EXPECT_EQ(img->sprite.path, "Pictures/en_title");

  LanguageManager::mLanguage = Language::Chinese;
  engine.LoadScene("MenuScene");  // a scene load re-applies the language
  engine.Frame(1.0 / 60);
  EXPECT_TRUE(log.Contains("Chinese======================="));
  for (size_t i = 0; i < comps.size(); ++i)
    EXPECT_EQ(comps[i]->entity().GetComponent<Text>()->text, cases[i].shownChinese) << i;
  EXPECT_EQ(img->sprite.path, "Pictures/zh_title");
}

}  // namespace
}  // namespace km::game
