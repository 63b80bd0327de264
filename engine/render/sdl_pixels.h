#pragma once
// SDL surfaces to the renderer's RGBA pixels.
#include "engine/render/renderer.h"

struct SDL_Surface;

namespace km {

// Converts `surface` to tightly packed RGBA rows in `out` and frees it; false (surface
// freed all the same) when the conversion fails.
bool TakeSurfacePixels(SDL_Surface* surface, PixelImage& out);

}  // namespace km
