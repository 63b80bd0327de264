#pragma once
// A UTF-8 text drawn in the rectangle: font size, alignment, colour, wrapping and line
// breaks ('\n'). Lines are broken with the UI's text measurer (a fixed stand-in headless,
// the real font in a window), so the drawing and the tests agree on the lines.
#include <string>
#include <vector>

#include "engine/ui/graphic.h"

namespace km {

enum class TextAlign {
  UpperLeft = 0, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

class Text : public Graphic {
 public:
  KM_COMPONENT(Text)
  std::string text;
  int fontSize = 36;
  TextAlign alignment = TextAlign::MiddleCenter;
  bool wrap = true;
  float lineSpacing = 1;
  bool bold = false;

  void VisitFields(FieldVisitor& v) override;

  const std::string& GetText() const { return text; }
  void SetText(std::string t) { text = std::move(t); }

  // The lines as laid out in the current rectangle width (recomputed when the text, size
  // or width changed).
  const std::vector<std::string>& Lines();
  // Width of the widest line and total height, canvas units.
  float PreferredWidth();
  float PreferredHeight();

 private:
  std::vector<std::string> lines_;
  std::string linesFor_;
  int linesSize_ = -1;
  float linesWidth_ = -1;
  bool linesWrap_ = false;
};

}  // namespace km
