#pragma once
// The engine's tween service: a pool of tween records updated once per frame in
// Stage::AfterUpdate. Records are reused, so once the pool has grown to the number of
// tweens alive at once, making, running and ending tweens allocates nothing but what the
// callbacks themselves hold.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/tween/tween.h"

namespace km {

class TweenService : public Service {
 public:
  explicit TweenService(Engine& engine);
  ~TweenService() override;
  // The service of `engine`, made (and hooked into its frame) on first use.
  static TweenService& Of(Engine& engine);

  // Advances every playing tween; called by the frame.
  void Update(float scaledSeconds, float unscaledSeconds);
  // Room for `count` tweens and sequence members alive at once.
  void Reserve(size_t count);
  int ActiveCount() const;

  void PauseTag(std::string_view tag);
  void PlayTag(std::string_view tag);
  void KillTag(std::string_view tag, bool complete);
  void KillAll(bool complete);

  // ---- the rest is for the tween module's own files
  enum class Kind : uint8_t {
    Value, Move, LocalMove, LocalMoveAxis, Scale, Rotate, LocalRotate, RotateBy,
    Sequence, Callback,
  };
  struct Member {
    uint32_t index;
    float at;
  };
  struct Node;
  static constexpr uint32_t kNone = UINT32_MAX;
  static constexpr uint32_t kChunk = 256;

  Node& At(uint32_t i) const;
  Node* Resolve(uint32_t index, uint32_t generation) const;
  uint32_t Allocate(Kind kind, float seconds);
  TweenHandle Handle(uint32_t i) const;
  Node* MakeTransform(Kind kind, Entity* e, float seconds, uint32_t& index);
  // Positions a record at `t` seconds after it began (delay included); true once every
  // loop has played.
  bool Goto(uint32_t i, float t);
  void Render(uint32_t i, float progress);
  void PlaceMembers(uint32_t i, float position);
  void Rewind(uint32_t i);
  void RewindMembers(uint32_t i);
  void Capture(uint32_t i);
  float Span(const Node& n) const;
  void AddMember(uint32_t sequence, uint32_t member, float at);
  void Kill(uint32_t i, bool complete);
  void MarkDead(uint32_t i);
  void Release(uint32_t i);
  void Collect();

 private:
  Engine& engine_;
  std::vector<std::unique_ptr<Node[]>> chunks_;
  std::vector<uint32_t> free_;
  std::vector<uint32_t> roots_;
  uint32_t count_ = 0;
  bool updating_ = false;
};

}  // namespace km
