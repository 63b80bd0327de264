#pragma once
// A text of a layout shown in the run's language. A few short Chinese layout texts are
// replaced by their fuller forms ("对" shows as "确定"); "\n" (backslash, n) and "*" in
// either text become line breaks.
#include <array>
#include <string>

#include "engine/assets/registry.h"
#include "engine/ui/text.h"
#include "game/locale/language.h"

namespace km::game {

class LanguageTextComponent : public Component {
 public:
  KM_COMPONENT(LanguageTextComponent)
  Ref<Text> mText;  // the text on this entity when not set
  std::string ChineseText;
  std::string EnglishText;
  std::array<std::string, 6> TextArr{"对", "不", "加载", "戏", "附件", "范围"};
  std::array<std::string, 6> TextArr2{"确定", "取消", "加载中", "开始", "配件", "开始射击"};

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void ChangLanguage(Language language);

  // The text as shown: both kinds of line-break marks turned into line breaks.
  static std::string WithLineBreaks(std::string text);

 private:
  bool toldNoText_ = false;  // the missing text is logged once, not at every scene load
};

}  // namespace km::game
