/*
 * Keeps the ad cover hidden: Show ignores its text and hides too, and a missing View is skipped.
 */
#include "game/bridge/nexa_ad_mask.h"

#include "engine/core/entity.h"

namespace km::game {

KM_REGISTER_COMPONENT(NexaADMask);

void NexaADMask::VisitFields(FieldVisitor& v) { v.Field("View", View); }

void NexaADMask::Show(const std::string&) { Hide(); }

void NexaADMask::Hide() {
  if (Entity* v = View.Get()) v->SetActive(false);
}

}  // namespace km::game
