/*
 * Breaks a component's string into lines and measures the result; the width and height queries
 * both go through the cached lines, so either of them can trigger a new break.
 */
#include "engine/ui/text.h"

#include <algorithm>

#include "engine/assets/registry.h"
#include "engine/ui/ui_system.h"

namespace km {

void Text::VisitFields(FieldVisitor& v) {
  Graphic::VisitFields(v);
  v.Field("text", text);
  v.Field("fontSize", fontSize);
  v.Field("alignment", alignment);
  v.Field("wrap", wrap);
  v.Field("lineSpacing", lineSpacing);
  v.Field("bold", bold);
}

const std::vector<std::string>& Text::Lines() {
  UiRect* r = rect();
  // Without a rectangle the width is 0, which BreakLines treats as no wrapping, so only '\n'
  // splits the text.
  float width = r ? r->Size().x : 0;
  if (linesFor_ != text || linesSize_ != fontSize || linesWidth_ != width || linesWrap_ != wrap) {
    BreakLines(text, fontSize, width, wrap, UiSystem::Get().Measurer(), lines_);
    linesFor_ = text, linesSize_ = fontSize, linesWidth_ = width, linesWrap_ = wrap;
  }
  return lines_;
}

float Text::PreferredWidth() {
  float w = 0;
  for (auto& l : Lines()) w = std::max(w, UiSystem::Get().Measurer().LineWidth(l, fontSize));
  return w;
}

float Text::PreferredHeight() {
  return float(Lines().size()) * UiSystem::Get().Measurer().LineHeight(fontSize) * lineSpacing;
}

KM_REGISTER_COMPONENT(Text);

}  // namespace km
