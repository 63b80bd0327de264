// png-to-jpeg IN.png OUT.jpg QUALITY : writes a picture of the build as a JPEG (the pictures
// that must come as one, such as the desktop stand-in's photo-like ad). Transparent parts
// land on white (cloud), as a JPEG holds no alpha. Run at build time by pictures.cmake.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: png-to-jpeg IN.png OUT.jpg QUALITY\n");
    return 2;
  }
  int quality = std::atoi(argv[3]);
  if (quality < 1 || quality > 100) {
    std::fprintf(stderr, "png-to-jpeg: the quality is 1..100, not '%s'\n", argv[3]);
    return 2;
  }
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  int status = 1;
  SDL_Surface* in = IMG_Load(argv[1]);
  SDL_Surface* flat = in ? SDL_CreateRGBSurfaceWithFormat(0, in->w, in->h, 24, SDL_PIXELFORMAT_RGB24) : nullptr;
  if (!in || !flat) {
    std::fprintf(stderr, "png-to-jpeg: cannot read %s: %s\n", argv[1], IMG_GetError());
  } else {
    SDL_FillRect(flat, nullptr, SDL_MapRGB(flat->format, 255, 255, 255));
    SDL_SetSurfaceBlendMode(in, SDL_BLENDMODE_BLEND);
    if (SDL_BlitSurface(in, nullptr, flat, nullptr) != 0 || IMG_SaveJPG(flat, argv[2], quality) != 0)
      std::fprintf(stderr, "png-to-jpeg: cannot write %s: %s\n", argv[2], IMG_GetError());
    else
      status = 0;
  }
  SDL_FreeSurface(flat);
  SDL_FreeSurface(in);
  IMG_Quit();
  SDL_Quit();
  return status;
}
