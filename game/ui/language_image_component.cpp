/*
 * Sets the picture that belongs to a language on an Image; any language other than Chinese gets
 * EnglishSprite.
 */
#include "game/ui/language_image_component.h"

#include "engine/core/entity.h"
#include "engine/core/log.h"

namespace km::game {

void LanguageImageComponent::VisitFields(FieldVisitor& v) {
  v.Field("mImage", mImage);
  v.Field("ChineseSprite", ChineseSprite);
  v.Field("EnglishSprite", EnglishSprite);
}

void LanguageImageComponent::ChangLanguage(Language language) {
  // The search is repeated on each call while no image is known, so one added later is still
  // picked up.
  if (!mImage) mImage = entity().GetComponent<Image>();
  if (Image* img = mImage.Get()) {
    img->SetSprite(language == Language::Chinese ? ChineseSprite : EnglishSprite);
  } else if (!toldNoImage_) {
    toldNoImage_ = true;
    Log::Error(entity().Path() + ": LanguageImageComponent has no Image to show its picture");
  }
}

KM_REGISTER_COMPONENT(LanguageImageComponent);

}  // namespace km::game
