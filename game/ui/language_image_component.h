#pragma once
// A picture of a layout shown in the run's language.
#include "engine/assets/registry.h"
#include "engine/ui/image.h"
#include "game/locale/language.h"

namespace km::game {

class LanguageImageComponent : public Component {
 public:
  KM_COMPONENT(LanguageImageComponent)
  Ref<Image> mImage;  // the image on this entity when not set
  AssetPath ChineseSprite;
  AssetPath EnglishSprite;

  void VisitFields(FieldVisitor& v) override;
  void ChangLanguage(Language language);

 private:
  bool toldNoImage_ = false;  // the missing image is logged once, not at every scene load
};

}  // namespace km::game
