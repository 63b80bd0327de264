/*
 * Carries text commands out to a platform backend and text messages in to named entities. Outgoing
 * calls are recorded and passed on at once; incoming ones wait in a locked queue until the
 * engine's Messages stage hands them out.
 */
#include "engine/host/activity.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/host/log_text.h"

namespace km::host {

namespace {
// Log lines quote outside text; a megabyte of it helps nobody.
std::string Clip(const std::string& s) {
  return ClipForLog(s);
}
}  // namespace

HostBridge::HostBridge(Engine& engine) : engine_(engine) {
  engine_.AddStageHook(Stage::Messages, [this] {
    // The backend goes first, so answers it queues here are handed out in the same frame.
    if (backend_) backend_->Update(engine_);
    DispatchQueued();
  });
}

// Creates the bridge on first use and then reuses it, so each engine gets one stage hook.
HostBridge& HostBridge::Of(Engine& engine) {
  if (auto* b = engine.GetService<HostBridge>()) return *b;
  return engine.EmplaceService<HostBridge>(engine);
}

void HostBridge::Call(const std::string& method, const std::string& text) {
  // Recorded even without a backend, so expectations work there too; past kSentKept the oldest is
  // dropped.
  sent_.push_back({method, text});
  if (sent_.size() > kSentKept) sent_.pop_front();
  if (backend_) backend_->Call(method, text);
}

void HostBridge::Deliver(std::string entity, std::string method, std::string text) {
  std::lock_guard lock(mutex_);
  queue_.push_back({std::move(entity), std::move(method), std::move(text)});
}

size_t HostBridge::QueuedCount() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void HostBridge::DispatchQueued() {
  std::vector<QueuedMessage> batch;
  {
    std::lock_guard lock(mutex_);
    // Swapping the queue out frees the lock before any handler runs. A handler may call Deliver,
    // which would deadlock on a mutex still held here.
    batch.swap(queue_);
  }
  // Messages queued by the handlers below wait for the next frame.
  for (auto& m : batch) {
    Entity* target = engine_.Find(m.entity, true);
    if (!target || target->IsDestroyed()) {
      Log::Error(fmt::format("native message '{}' ({}) for a missing entity '{}' dropped",
                             Clip(m.method), Clip(m.text), Clip(m.entity)));
      continue;
    }
    if (!target->SendMessage(m.method, m.text))
      Log::Warning(
          fmt::format("native message '{}' not handled by '{}'", Clip(m.method), Clip(m.entity)));
  }
}

void Activity::Call(const std::string& method, const std::string& text) {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) {
    Log::Error("native command '" + method + "' with no engine running, dropped");
    return;
  }
  HostBridge::Of(*engine).Call(method, text);
}

void Deliver(std::string entityName, std::string method, std::string text) {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) {
    Log::Error("native message '" + method + "' with no engine running, dropped");
    return;
  }
  HostBridge::Of(*engine).Deliver(std::move(entityName), std::move(method), std::move(text));
}

}  // namespace km::host
