/*
 * Turns UTF-8 text into sizes and white pictures, using a font file looked up by family name.
 * Measuring and drawing both go through FontOfSize, which has Available() start SDL_ttf and find
 * the file on first use, then opens a face per weight and resizes it in place. Without a usable
 * file, sizes fall back to the pixel size asked for and nothing is drawn.
 */
#include "engine/render/font.h"
#include "engine/render/sdl_pixels.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"

namespace km {

Fonts& Fonts::Shared() {
  static Fonts f;
  return f;
}

Fonts::~Fonts() {
  // Faces close before TTF_Quit, since SDL_ttf must still be running when a font is closed.
  for (Face& face : faces_)
    if (face.font) TTF_CloseFont(face.font);
  if (tried_ && TTF_WasInit()) TTF_Quit();
  // fontconfig keeps its configuration until told to let go.
  if (tried_) FcFini();
}

std::string Fonts::FindFontFile(const std::string& query) {
  std::string found;
  if (FcInit()) {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(query.c_str()));
    // FcFontMatch expects a pattern that has been through both substitutions.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    // fontconfig always answers with some font; only the family asked for will do (the
    // fallback may lack Chinese glyphs).
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      bool sameFamily = false;
      // A font may list several family names, so each is compared, ignoring case. The whole query
      // must equal one of them: a query with a style added, like "Name:bold", would match none.
      for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i)
        if (strcasecmp(reinterpret_cast<const char*>(family), query.c_str()) == 0) sameFamily = true;
      // The string is copied here because file points into match, which is destroyed below.
      if (sameFamily) found = reinterpret_cast<const char*>(file);
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pat);
  }
  if (found.empty())
    Log::Error("font: fontconfig finds no font for the query '" + query +
               "' (fc-match \"" + query + "\"); install the package fonts-wqy-microhei");
  return found;
}

bool Fonts::Available() {
  if (!tried_) {
    // Set before the work, so a failed start or search is neither repeated nor logged again; file_
    // stays empty and later calls return false.
    tried_ = true;
    if (!TTF_WasInit() && TTF_Init() != 0) {
      Log::Error(std::string("font: SDL_ttf does not start: ") + TTF_GetError());
      return false;
    }
    file_ = FindFontFile();
  }
  return !file_.empty();
}

TTF_Font* Fonts::FontOfSize(int pixelSize, bool bold) {
  if (!Available()) return nullptr;
  pixelSize = std::clamp(pixelSize, 4, 400);
  Face& face = faces_[bold ? 1 : 0];
  if (!face.font) {
    face.font = TTF_OpenFontIndex(file_.c_str(), pixelSize, 0);
    if (!face.font) {
      Log::Error("font: cannot open " + file_ + ": " + TTF_GetError());
      // With file_ empty, Available() is false from now on, for both weights, so the failed open
      // is not retried.
      file_.clear();
      return nullptr;
    }
    if (bold) TTF_SetFontStyle(face.font, TTF_STYLE_BOLD);
    face.size = pixelSize;
  }
  if (face.size != pixelSize) {
    if (TTF_SetFontSize(face.font, pixelSize) != 0) {
      Log::Error("font: cannot set the size " + std::to_string(pixelSize) + ": " + TTF_GetError());
      // The face is still at its last size; drawing goes on with it.
      return face.font;
    }
    // Recorded only on success, so a size that failed is tried again at the next call.
    face.size = pixelSize;
  }
  return face.font;
}

int Fonts::LineHeight(int pixelSize) {
  TTF_Font* f = FontOfSize(pixelSize);
  return f ? TTF_FontLineSkip(f) : pixelSize;
}

TextSize Fonts::Measure(const std::string& utf8, int pixelSize, int wrapWidth, bool bold) {
  TTF_Font* f = FontOfSize(pixelSize, bold);
  // Empty text keeps a line's height at zero width; without a font, size 20 gives {0, 20}.
  if (!f || utf8.empty()) return {0, f ? TTF_FontHeight(f) : pixelSize};
  if (wrapWidth > 0) {
    // The wrapped size is what the renderer makes; render once to know it exactly.
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, utf8.c_str(), {255, 255, 255, 255},
                                                    uint32_t(wrapWidth));
    if (!s) return {0, TTF_FontHeight(f)};
    TextSize t{s->w, s->h};
    SDL_FreeSurface(s);
    return t;
  }
  int w = 0, h = 0;
  if (TTF_SizeUTF8(f, utf8.c_str(), &w, &h) != 0) return {0, TTF_FontHeight(f)};
  return {w, h};
}

bool Fonts::Render(const std::string& utf8, int pixelSize, int wrapWidth, PixelImage& out,
                   bool bold) {
  TTF_Font* f = FontOfSize(pixelSize, bold);
  if (!f || utf8.empty()) return false;
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = wrapWidth > 0
                       ? TTF_RenderUTF8_Blended_Wrapped(f, utf8.c_str(), white, uint32_t(wrapWidth))
                       : TTF_RenderUTF8_Blended(f, utf8.c_str(), white);
  if (!s) {
    Log::Error(std::string("font: cannot draw text: ") + TTF_GetError());
    return false;
  }
  return TakeSurfacePixels(s, out);
}

}  // namespace km
