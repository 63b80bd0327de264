#pragma once
// What both native-ad views share: the media form a record's `creativeType` asks for, the
// media groups with their picture slots, the close-button layout from the record's config,
// and the placement of the floating icon.
#include <string>
#include <vector>

#include "engine/core/entity.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/bridge/ad_pictures.h"
#include "game/bridge/ad_placement.h"
#include "game/bridge/ad_records.h"

namespace km::game {

// The media groups of a view and their picture slots.
struct AdMediaParts {
  Ref<Entity> imageGroup;
  Ref<Image> image;
  Ref<Entity> textGroup;
  Ref<Entity> smallGroup;
  Ref<Image> smallImage;
  Ref<Entity> threeGroup;
  std::vector<Ref<Entity>> threeImages;  // each carries an Image
  Ref<Entity> videoGroup;
  Ref<Image> video;

  // Hides every media group (not the text group) and clears every picture slot.
  void Reset();
  // Shows the media of `item` and starts its downloads (`downloads` counts them). False when
  // the form needs a picture source the item lacks: then nothing is shown.
  bool Show(const NexaNaviteAdItem& item, AdPictures& pictures, int& downloads);
};

// Sizes and places the close hit area from the config and tints it (visible only in tests
// of the channel: `isTest`).
void LayOutCloseButton(UiRect* closeButton, Image* closeImage, const NexaADConfig& config);

void ApplyPlacement(UiRect* rect, const IconPlacement& p);

void SetActive(const Ref<Entity>& e, bool active);
void SetText(const Ref<Text>& t, const std::string& s);

}  // namespace km::game
