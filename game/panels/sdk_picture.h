#pragma once
// Shows a picture the SDK sent (decoded in memory) on a UI image: the picture is handed to
// the renderer under `name` and the image draws it by that name. Headless runs have no
// renderer; the image still names the picture, so what it shows can be checked.
#include <string>

#include "engine/ui/image.h"
#include "game/bridge/picture_message.h"

namespace km::game {

void ShowSdkPicture(Image& image, const Sprite& picture, const std::string& name);

}  // namespace km::game
