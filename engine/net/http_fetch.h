#pragma once
// Plain HTTP(S) GETs polled by the frame, never blocking it (libcurl's multi interface).
// Only http:// and https:// addresses are fetched: any other scheme is refused before a
// request, and libcurl is told the same (protocols and redirect protocols). Redirects are
// limited, bodies capped while they arrive, connect and total times limited, TLS verified.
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
};

struct FetchResult {
  bool ok = false;
  long status = 0;    // the HTTP status, 0 when none arrived
  std::string body;   // the whole body when ok
  std::string error;  // what went wrong when not ok
};

using FetchCallback = std::function<void(FetchResult)>;

// True for an address that starts with http:// or https:// (any case) and has a host.
bool IsFetchableAddress(const std::string& url);

class HttpFetcher {
 public:
  explicit HttpFetcher(FetchLimits limits = {});
  ~HttpFetcher();  // open transfers end without calling back
  HttpFetcher(const HttpFetcher&) = delete;
  HttpFetcher& operator=(const HttpFetcher&) = delete;

  // Starts a GET; `done` is called from a later Poll (also for a refused address, so every
  // caller is answered the same way). Returns a request id (> 0).
  unsigned Get(const std::string& url, FetchCallback done);
  // Moves the transfers on without waiting and answers the finished ones.
  void Poll();
  size_t Pending() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace km::net
