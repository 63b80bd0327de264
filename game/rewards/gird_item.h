#pragma once
// The two halves of a nine-grid box: the cover the player sees until the box is opened
// (`GirdItem`) and the prize picture under it (`GirdImg`), which grows into view when the box
// opens. Both carry the box id 0..8; the panel keeps them in lists indexed by that id.
#include "engine/assets/registry.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"

namespace km::game {

inline constexpr int kBoxClosed = 0;
inline constexpr int kBoxOpen = 1;

class GirdItem : public Component {
 public:
  KM_COMPONENT(GirdItem)
  int id = 0;
  int state = kBoxClosed;
  Ref<Entity> box;  // the cover

  void VisitFields(FieldVisitor& v) override;
  // Stores the state: 0 shows the cover, 1 hides it; any other value changes nothing.
  void UpdateState(int newState);
  // Applies the stored state at once.
  void InitItem() { UpdateState(state); }
  // A box opened now: the state is open at once, the cover bursts (a quick swell, then it
  // shrinks away on real time) and is hidden at the end.
  void OpenBox();

 private:
  TweenHandle burst_;
};

class GirdImg : public Component {
 public:
  KM_COMPONENT(GirdImg)
  int id = 0;
  int type = 1;  // 1 coins, 2 energy
  int state = kBoxClosed;
  Ref<Image> reward;  // the picture of this object (found by InitItem)

  void VisitFields(FieldVisitor& v) override;
  // Finds its picture, takes the panel's icon for `type`, starts at scale zero and grows
  // back when the box is open.
  void InitItem();
  // Grows from the current scale to full size over 1 s of real time, and at once sizes the
  // picture to its icon's pixels.
  void ShowImg();

 private:
  TweenHandle grow_;
};

}  // namespace km::game
