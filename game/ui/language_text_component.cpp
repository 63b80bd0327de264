/*
 * Shows the text of the current language on a Text. Enabling applies the language as well, so a
 * component enabled after a change catches up without waiting for the manager's next pass.
 */
#include "game/ui/language_text_component.h"

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "game/locale/current_language.h"

namespace km::game {

void LanguageTextComponent::VisitFields(FieldVisitor& v) {
  v.Field("mText", mText);
  v.Field("ChineseText", ChineseText);
  v.Field("EnglishText", EnglishText);
}

void LanguageTextComponent::OnEnable() {
  // Only a whole match is replaced. None of the default replacements is itself in TextArr, so
  // enabling again changes nothing further.
  for (size_t i = 0; i < TextArr.size(); ++i)
    if (ChineseText == TextArr[i]) ChineseText = TextArr2[i];
  ChangLanguage(CurrentLanguage());
}

std::string LanguageTextComponent::WithLineBreaks(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // The two characters count as one mark: a\nb*c becomes three lines, a, b and c. A backslash at
    // the very end has no n after it and is kept.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i] == '*' ? '\n' : text[i];
    }
  }
  return out;
}

void LanguageTextComponent::ChangLanguage(Language language) {
  const std::string& chosen = language == Language::Chinese ? ChineseText : EnglishText;
  // Without a text for this language, the Text keeps what it shows.
  if (chosen.empty()) return;
  if (!mText) mText = entity().GetComponent<Text>();
  if (Text* t = mText.Get()) {
    t->SetText(WithLineBreaks(chosen));
  } else if (!toldNoText_) {
    toldNoText_ = true;
    Log::Error(entity().Path() + ": LanguageTextComponent has no Text to show '" + chosen + "'");
  }
}

KM_REGISTER_COMPONENT(LanguageTextComponent);

}  // namespace km::game
