/*
 * Builds each analytics event as a JSON object and passes it, dumped to one line, to Write, which
 * keeps it in memory before trying the file. The start line and the hits draw on one sequence
 * counter, so the numbers run on across both kinds. Hits made before tracking starts carry an
 * empty session.
 */
#include "game/analytics/analytics_client.h"

#include <fmt/format.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/log_quote.h"

namespace km::game {

namespace {

constexpr size_t kMaxTextBytes = 256;
constexpr int kFormatVersion = 1;

// Cuts by bytes, not characters: a 300-byte text keeps its first 256, and a multi-byte UTF-8
// character across that border is split. The replace handler given to dump substitutes the
// remnant, where the default handler would throw.
std::string Cut(std::string_view text) {
  return std::string(text.substr(0, std::min(text.size(), kMaxTextBytes)));
}

}  // namespace

void AnalyticsClient::SetFile(std::string path) {
  file_ = std::move(path);
  warned_ = false;
}

void AnalyticsClient::StartTracking() {
  if (tracking_) return;
  tracking_ = true;
  DateTime now = Clock::Now();
  // The process id keeps apart two runs begun within the same second.
  session_ = fmt::format("{:04}{:02}{:02}T{:02}{:02}{:02}-{}", now.year, now.month, now.day,
                         now.hour, now.minute, static_cast<int>(now.second), ::getpid());
  nlohmann::json j;
  j["v"] = kFormatVersion;
  j["type"] = "start";
  j["session"] = session_;
  j["seq"] = sequence_++;
  j["time"] = now.Format();
  Write(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  Log::Info("analytics: tracking started, session " + session_);
}

void AnalyticsClient::Hit(std::string_view category, std::string_view action,
                          std::string_view label) {
  hits_.push_back({Cut(category), Cut(action), Cut(label)});
  const AnalyticsHit& h = hits_.back();
  nlohmann::json j;
  j["v"] = kFormatVersion;
  j["type"] = "hit";
  j["session"] = session_;
  j["seq"] = sequence_++;
  j["time"] = Clock::Now().Format();
  j["category"] = h.category;
  j["action"] = h.action;
  j["label"] = h.label;
  j["tracking"] = tracking_;
  Write(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  Log::Info(fmt::format("analytics: {} / {} / {}", Quote(h.category), Quote(h.action),
                        Quote(h.label)));
}

void AnalyticsClient::Write(std::string line) {
  lines_.push_back(line);
  if (file_.empty()) return;
  // Opened anew for every line, so once the file can be written again later lines reach it; the
  // failed ones stay in lines_ only.
  std::ofstream out(file_, std::ios::app | std::ios::binary);
  if (out) out << line << '\n';
  if (!out || !out.flush()) {
    if (!warned_)
      Log::Warning("analytics: cannot write " + Quote(file_) + "; events are kept in memory");
    warned_ = true;
  }
}

}  // namespace km::game
