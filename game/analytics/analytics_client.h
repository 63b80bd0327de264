#pragma once
// The game's analytics client: tracking started once per run, then event hits with a
// category, an action and a label, each written as one JSON line appended to a file in the
// data folder ("analytics.jsonl"). Nothing goes over the network. The format is in
// docs/analytics.md.
//
//   auto& analytics = AnalyticsClient::Of(engine());
//   analytics.StartTracking();
//   analytics.Hit("menu", "freemod", "buton");
//
// A hit before StartTracking is kept in the file too (marked "tracking": false), so no event
// is lost to the order of calls. A file that cannot be written is logged once and the hits
// are kept in memory only (Lines() still has them); the game goes on.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"

namespace km::game {

struct AnalyticsHit {
  std::string category, action, label;
};

class AnalyticsClient : public Service {
 public:
  static AnalyticsClient& Of(Engine& engine) { return engine.Service<AnalyticsClient>(); }

  // The file the lines go to; empty: nothing is written (tests, tools).
  void SetFile(std::string path);
  const std::string& File() const { return file_; }

  // Starts the session: the first call of a run writes a "start" line; later calls do
  // nothing.
  void StartTracking();
  bool Tracking() const { return tracking_; }
  // One event. Texts are written as JSON strings (any byte sequence is escaped; invalid
  // UTF-8 is replaced), cut at 256 bytes each.
  void Hit(std::string_view category, std::string_view action, std::string_view label);

  // Every hit of this run, in order (what a test or the debug view reads).
  const std::vector<AnalyticsHit>& Hits() const { return hits_; }
  // The lines written (or that would have been written) this run.
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  void Write(std::string line);

  std::string file_;
  bool tracking_ = false;
  bool warned_ = false;
  uint64_t sequence_ = 0;
  std::string session_;
  std::vector<AnalyticsHit> hits_;
  std::vector<std::string> lines_;
};

}  // namespace km::game
