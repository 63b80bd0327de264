#pragma once
// SDL surfaces to the renderer's RGBA pixels.
#include <string>

#include "engine/render/renderer.h"

struct SDL_Surface;

namespace km {

// Converts `surface` to tightly packed RGBA rows in `out` and frees it; false (surface
// freed all the same) when the conversion fails.
bool TakeSurfacePixels(SDL_Surface* surface, PixelImage& out);

// Reads the picture file `path` names among the asset roots (.png, .jpg or .jpeg) into `out`;
// false when there is none, or when it does not decode (logged).
bool LoadPicture(const std::string& path, PixelImage& out);

}  // namespace km
