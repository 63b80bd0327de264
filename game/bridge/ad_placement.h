#pragma once
// Pure rules of the native-ad views, shared with the fuzz targets: the media form a record's
// `creativeType` asks for, and where the floating icon goes.
#include "engine/math/vec.h"
#include "game/bridge/ad_records.h"

namespace km::game {

enum class AdMedia { None, BigPicture, Video, SmallPicture, ThreePictures };

AdMedia MediaFor(int creativeType);

struct IconPlacement {
  Vec2 anchor;    // minimum and maximum anchor alike
  Vec2 position;  // the anchored position
};

// Where an element of `size` goes for the record's icon placement, limited to a screen
// of `screen` (both in canvas units).
IconPlacement PlaceIcon(Vec2 size, const NexaIconAd& icon, Vec2 screen);

}  // namespace km::game
