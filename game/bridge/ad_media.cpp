/*
 * Applies a record's media and layout settings to the interface elements of a native-ad view. A
 * view resets its parts before showing an item, because showing raises the chosen group without
 * lowering the others. Missing elements are skipped, so incomplete layouts work.
 */
#include "game/bridge/ad_media.h"

#include <algorithm>
#include <cmath>

namespace km::game {

void SetActive(const Ref<Entity>& e, bool active) {
  if (Entity* x = e.Get()) x->SetActive(active);
}

void SetText(const Ref<Text>& t, const std::string& s) {
  if (Text* x = t.Get()) x->SetText(s);
}

void AdMediaParts::Reset() {
  for (auto* g : {&imageGroup, &smallGroup, &threeGroup, &videoGroup})
    SetActive(*g, false);
  ClearPicture(image.Get());
  ClearPicture(smallImage.Get());
  ClearPicture(video.Get());
  if (Entity* g = threeGroup.Get()) ClearPicture(g->GetComponent<Image>());
  for (auto& e : threeImages)
    if (Entity* x = e.Get()) ClearPicture(x->GetComponent<Image>());
}

bool AdMediaParts::Show(const NexaNaviteAdItem& item, AdPictures& pictures, int& downloads) {
  const std::string first = item.imgUrlList.empty() ? std::string() : item.imgUrlList[0];
  auto load = [&](const std::string& address, Ref<Image> slot, int index) {
    // Counts downloads started, whatever becomes of them; the caller's counter is not set back
    // here.
    ++downloads;
    pictures.Load(address, std::move(slot), index);
  };
  switch (MediaFor(item.creativeType)) {
    case AdMedia::BigPicture:
      if (first.empty()) return false;
      load(first, image, 0);
      SetActive(imageGroup, true);
      return true;
    case AdMedia::Video:
      if (first.empty()) return false;
      load(first, video, 1);
      SetActive(videoGroup, true);
      return true;
    case AdMedia::SmallPicture:
      // Unlike the big picture and the video, this form is shown even without an address.
      if (!first.empty()) load(first, smallImage, 2);
      SetActive(smallGroup, true);
      return true;
    case AdMedia::ThreePictures: {
      if (item.imgUrlList.empty()) return false;
      // The first address goes to the group's own picture, then the list in order.
      if (Entity* g = threeGroup.Get())
        if (!first.empty()) load(first, Ref<Image>(g->GetComponent<Image>()), 8);
      // Extra addresses or extra tiles are ignored. Five addresses and three tiles load slots 3, 4
      // and 5; with slot 8 for the group's own picture, the counter rises by 4, and the first
      // address is fetched twice.
      size_t n = std::min(item.imgUrlList.size(), threeImages.size());
      for (size_t i = 0; i < n; ++i) {
        Entity* e = threeImages[i].Get();
        if (!e || item.imgUrlList[i].empty()) continue;
        load(item.imgUrlList[i], Ref<Image>(e->GetComponent<Image>()), 3 + int(i));
      }
      SetActive(threeGroup, true);
      return true;
    }
    case AdMedia::None:
      // Counts as shown although no group is raised, so the caller still puts up an ad that has
      // only texts.
      return true;
  }
  return true;
}

void LayOutCloseButton(UiRect* closeButton, Image* closeImage, const NexaADConfig& config) {
  if (closeButton) {
    closeButton->sizeDelta = {float(config.closeBtnWidth), float(config.closeBtnHeight)};
    // The sign of y is turned: a closePosY of 30 becomes -30.
    closeButton->anchoredPosition = {float(config.closePosX), -float(config.closePosY)};
  }
  if (closeImage)
    closeImage->color = Color(0, 1, 34 / 255.f, config.isTest ? 120 / 255.f : 0);
}

void ApplyPlacement(UiRect* rect, const IconPlacement& p) {
  if (!rect) return;
  // The size is left alone, since PlaceIcon worked out the position from it.
  rect->anchorMin = rect->anchorMax = p.anchor;
  rect->anchoredPosition = p.position;
}

}  // namespace km::game
