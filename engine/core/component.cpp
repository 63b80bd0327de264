#include "engine/core/component.h"

#include "engine/core/engine.h"

namespace km {

Component::~Component() = default;

Engine& Component::engine() const { return entity_->engine(); }

std::shared_ptr<Component> Component::SharedFromThis() const {
  if (entity_)
    for (const auto& c : entity_->Components())
      if (c.get() == this) return c;
  return nullptr;
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (entity_ && entity_->ActiveInHierarchy() && created_) engine().NotifyActiveChanged(this, enabled);
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && entity_ && entity_->ActiveInHierarchy() && !destroyPending_;
}

RoutineId Component::StartRoutine(Routine routine) {
  return engine().StartRoutine(this, std::move(routine));
}
void Component::StopRoutine(RoutineId id) { engine().StopRoutine(this, id); }
void Component::StopAllRoutines() { engine().StopAllRoutines(this); }
InvokeId Component::Invoke(std::function<void()> fn, double seconds, double repeat) {
  return engine().AddInvoke(this, std::move(fn), seconds, repeat);
}
void Component::CancelInvoke(InvokeId id) { engine().CancelInvoke(this, id); }
void Component::CancelAllInvokes() { engine().CancelAllInvokes(this); }
bool Component::IsInvoking() const { return engine().HasInvokes(this); }

}  // namespace km

namespace km {
// The frame walks components of one type in a row, and a scene's unloading reads every one
// of them: a component without fields of its own stays within 40 bytes.
static_assert(sizeof(Component) <= 40, "Component grew: the frame's walks read more memory");
}  // namespace km
