#include "engine/render/picture_ink.h"

#include <algorithm>

namespace km {
namespace {

bool Inked(const PixelImage& p, int x, int y) { return p.At(x, y)[3] != 0; }

// Runs [begin, end) of `inked` indices, joined across clear gaps narrower than `gap`.
template <typename Pred>
void Runs(int count, int gap, Pred inked, std::vector<std::pair<int, int>>& runs) {
  runs.clear();
  for (int i = 0; i < count; ++i) {
    if (!inked(i)) continue;
    if (!runs.empty() && i - runs.back().second < gap) runs.back().second = i + 1;
    else runs.push_back({i, i + 1});
  }
}

}  // namespace

void FindInk(const PixelImage& p, std::vector<InkRect>& out, int gap) {
  out.clear();
  if (p.width <= 0 || p.height <= 0 || p.rgba.size() < size_t(p.width) * p.height * 4) return;
  gap = std::max(gap, 1);
  std::vector<std::pair<int, int>> bands, columns;
  // Bands of rows (a wrapped text's lines), then runs of columns in each (its words), each
  // trimmed to the rows its own ink reaches.
  Runs(p.height, gap, [&](int y) {
    for (int x = 0; x < p.width; ++x)
      if (Inked(p, x, y)) return true;
    return false;
  }, bands);
  for (auto [y0, y1] : bands) {
    Runs(p.width, gap, [&](int x) {
      for (int y = y0; y < y1; ++y)
        if (Inked(p, x, y)) return true;
      return false;
    }, columns);
    for (auto [x0, x1] : columns) {
      int top = y1, bottom = y0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          if (Inked(p, x, y)) {
            top = std::min(top, y), bottom = std::max(bottom, y + 1);
            break;
          }
      out.push_back({x0, top, x1 - x0, bottom - top});
    }
  }
}

}  // namespace km
