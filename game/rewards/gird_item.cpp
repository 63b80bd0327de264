/*
 * Keeps a box's cover and its prize picture in step with a stored state, either at once or with an
 * animation. The InitItem methods apply a state that the owner has set beforehand, while OpenBox
 * and ShowImg play the opening on real time.
 */
#include "game/rewards/gird_item.h"

#include "engine/core/log.h"
#include "game/rewards/gird_panel.h"

namespace km::game {

KM_REGISTER_COMPONENT(GirdItem);
KM_REGISTER_COMPONENT(GirdImg);

void GirdItem::VisitFields(FieldVisitor& v) {
  v.Field("id", id);
  v.Field("state", state);
  v.Field("box", box);
}

void GirdItem::UpdateState(int newState) {
  if (newState != kBoxClosed && newState != kBoxOpen) return;
  state = newState;
  // A burst left running would go on shrinking the cover after the scale is reset below.
  if (burst_.IsActive()) burst_.Kill(false);
  if (Entity* cover = box.Get()) {
    cover->transform().SetLocalScale({1, 1, 1});
    cover->SetActive(state == kBoxClosed);
  }
}

void GirdItem::OpenBox() {
  Entity* cover = box.Get();
  // With no cover on show there is nothing to burst, so the state is just stored.
  if (!cover || !cover->ActiveSelf()) return UpdateState(kBoxOpen);
  state = kBoxOpen;
  // The tween can outlast this item, so its end goes through a Ref that is checked instead of
  // through `this`.
  Ref<GirdItem> self(this);
  burst_ = Tweens::Sequence()
               .Append(Tweens::Scale(cover, 1.2f, 0.12f).SetEase(Ease::OutQuad))
               .Append(Tweens::Scale(cover, 0.0f, 0.2f).SetEase(Ease::InBack))
               .SetUnscaled()
               .SetTarget(Ref<Entity>(cover))
               .OnComplete([self] {
                 // The cover hidden and its scale put back; the tween is ending, not killed.
                 GirdItem* item = self.Get();
                 Entity* c = item && !item->IsDestroyed() ? item->box.Get() : nullptr;
                 // A box set back to closed in the meantime keeps its cover.
                 if (!c || item->state != kBoxOpen) return;
                 c->transform().SetLocalScale({1, 1, 1});
                 c->SetActive(false);
               });
}

void GirdImg::VisitFields(FieldVisitor& v) {
  v.Field("id", id);
  v.Field("type", type);
  v.Field("state", state);
}

void GirdImg::InitItem() {
  reward = Ref<Image>(GetComponent<Image>());
  Image* picture = reward.Get();
  if (!picture) {
    Log::Error("nine-grid: prize picture " + std::to_string(id) + " has no Image");
    return;
  }
  if (GirdPanel* panel = entity().GetComponentInParent<GirdPanel>())
    picture->SetSprite(panel->GetImg(type));
  // Zero scale hides the picture of a closed box until ShowImg grows it, so `type` and `state`
  // must be set before this call.
  entity().transform().SetLocalScale({0, 0, 0});
  if (state == kBoxOpen) ShowImg();
}

void GirdImg::ShowImg() {
  if (grow_.IsActive()) grow_.Kill(false);
  grow_ = Tweens::Scale(&entity(), 1.0f, 1.0f).SetUnscaled();
  if (Image* picture = reward.Get()) picture->SetNativeSize();
}

}  // namespace km::game
