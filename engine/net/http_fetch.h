#pragma once
// Plain HTTP(S) GETs that never hold up the frame (libcurl's multi interface). The
// transfers run on a thread of the fetcher's own (made with the first request), so a frame
// only hands the finished ones to their callbacks, on the caller's thread, in Poll. A
// request may bring a step that runs on that thread when its body has arrived (decoding a
// picture), so that too stays out of the frame.
// Only http:// and https:// addresses are fetched: any other scheme is refused before a
// request, and libcurl is told the same (protocols and redirect protocols). Redirects are
// limited, bodies capped while they arrive, connect and total times limited, TLS verified.
#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace km::net {

struct FetchLimits {
  size_t maxBodyBytes = 4u << 20;  // 4 MiB
  long maxRedirects = 3;
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 15000;
  size_t maxParallel = 16;  // transfers at once; further requests wait their turn
  // Every address refused (answered at the next poll): a run that must reach no network,
  // such as the fuzz programs that feed made-up records through the ad views.
  bool offline = false;
};

struct FetchResult {
  bool ok = false;
  long status = 0;    // the HTTP status, 0 when none arrived
  std::string body;   // the whole body when ok
  std::string error;  // what went wrong when not ok
  std::any product;   // what the request's off-frame step made of it, if anything
};
using FetchCallback = std::function<void(FetchResult)>;
// Runs on the fetcher's thread when a transfer has ended (ok or not), before the callback;
// it may change the result (clear the body, fail it, set the product). It must not touch
// anything the frame uses.
using FetchPrepare = std::function<void(FetchResult&)>;

// True for an address that starts with http:// or https:// (any case) and has a host.
bool IsFetchableAddress(const std::string& url);

class HttpFetcher {
 public:
  explicit HttpFetcher(FetchLimits limits = {});
  ~HttpFetcher();  // open transfers end without calling back; the thread is joined
  HttpFetcher(const HttpFetcher&) = delete;
  HttpFetcher& operator=(const HttpFetcher&) = delete;

  // Starts a GET; `done` is called from a later Poll (also for a refused address, so every
  // caller is answered the same way). Returns a request id (> 0).
  unsigned Get(const std::string& url, FetchCallback done, FetchPrepare prepare = nullptr);
  // Answers the finished requests, without waiting for the others.
  void Poll();
  // Requests made and not yet answered.
  size_t Pending() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace km::net
