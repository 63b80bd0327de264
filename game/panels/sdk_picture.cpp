/*
 * Copies the picture's pixels into an image for the renderer, then points the UI image at the same
 * name.
 */
#include "game/panels/sdk_picture.h"

#include "engine/core/engine.h"
#include "engine/render/renderer.h"

namespace km::game {

void ShowSdkPicture(Image& image, const Sprite& picture, const std::string& name) {
  // An empty picture leaves the image as it was.
  if (!picture) return;
  if (auto* renderer = Engine::Current().GetService<Renderer>()) {
    PixelImage pixels;
    pixels.width = picture->width;
    pixels.height = picture->height;
    pixels.rgba = picture->rgba;
    renderer->SetImage(name, std::move(pixels));
  }
  image.SetSprite(AssetPath{name});
}

}  // namespace km::game
