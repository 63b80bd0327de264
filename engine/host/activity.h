#pragma once
// The native side of the game. Out: Activity::Call(method, text) hands a command to the
// platform's activity. In: Deliver(entityName, method, text) queues a message that reaches
// the named entity's components (Component::OnMessage) between frames, on the main thread,
// in arrival order.
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace km::host {

// What receives the commands: the publisher SDK on a device, the desktop stand-in here.
class ActivityBackend {
 public:
  virtual ~ActivityBackend() = default;
  virtual void Call(const std::string& method, const std::string& text) = 0;
  // Once a frame, before the queued messages are handed out (timed answers).
  virtual void Update(Engine&) {}
};

struct SentCommand {
  std::string method;
  std::string text;
};

struct QueuedMessage {
  std::string entity;
  std::string method;
  std::string text;
};

// The bridge state of one engine: the backend, the message queue, the record of sent
// commands.
class HostBridge : public Service {
 public:
  explicit HostBridge(Engine& engine);
  static HostBridge& Of(Engine& engine);

  void SetBackend(std::shared_ptr<ActivityBackend> backend) { backend_ = std::move(backend); }
  ActivityBackend* Backend() const { return backend_.get(); }

  void Call(const std::string& method, const std::string& text);
  // Safe from any thread: a platform SDK may answer from its own.
  void Deliver(std::string entity, std::string method, std::string text);
  // Hands out every message queued before this call (the Messages stage does this).
  void DispatchQueued();
  size_t QueuedCount() const;

  // The latest commands sent, oldest first (bounded, for expectations).
  const std::deque<SentCommand>& Sent() const { return sent_; }
  void ClearSent() { sent_.clear(); }
  static constexpr size_t kSentKept = 4096;

 private:
  Engine& engine_;
  std::shared_ptr<ActivityBackend> backend_;
  mutable std::mutex mutex_;
  std::vector<QueuedMessage> queue_;
  std::deque<SentCommand> sent_;
};

class Activity {
 public:
  // A command to the current engine's native side; dropped (logged) with no engine.
  static void Call(const std::string& method, const std::string& text);
};

// A message for the entity named `entityName` in the current engine. Unknown entities are
// logged and the message dropped when it comes up.
void Deliver(std::string entityName, std::string method, std::string text);

}  // namespace km::host
