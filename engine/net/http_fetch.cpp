/*
 * Carries HTTP GETs from a caller's thread to a worker thread and back. Get checks the address and
 * queues a transfer in `incoming`; the worker moves it to `waiting`, then to `running` when a slot
 * is free, and drives it through libcurl's multi handle. A finished transfer goes through its
 * prepare step into `finished`, and Poll hands it to the callback. Refused requests skip the
 * worker and enter `finished` directly, so both kinds are answered by Poll. The destructor stops
 * and joins the worker before it frees the multi handle.
 */
#include "engine/net/http_fetch.h"

#include "engine/net/curl_library.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/log.h"

namespace km::net {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

bool IsFetchableAddress(const std::string& url) {
  std::string head = Lower(url.substr(0, 8));
  size_t skip = 0;
  if (head.rfind("http://", 0) == 0)
    skip = 7;
  else if (head.rfind("https://", 0) == 0)
    skip = 8;
  else
    return false;
  if (url.size() <= skip) return false;
  char first = url[skip];
  return first != '/' && first != '?' && first != '#';
}

struct Transfer {
  unsigned id = 0;
  std::string url;
  FetchCallback done;
  FetchPrepare prepare;
  CURL* easy = nullptr;
  std::string body;
  bool overCap = false;
  size_t cap = 0;
  char error[CURL_ERROR_SIZE] = {};
};

using Answer = std::pair<FetchCallback, FetchResult>;

// The thread's side (multi handle, easy handles, the transfers) is touched only by the
// thread; `incoming` and `finished` are the two queues between it and the caller, under
// `lock`.
struct HttpFetcher::Impl {
  FetchLimits limits;
  const CurlApi* curl = nullptr;  // opened at the first request
  CURLM* multi = nullptr;         // made at the first request
  bool engineTried = false;
  unsigned nextId = 1;
  // Raised in Get and lowered in Poll, so it also counts refused requests whose answer has not
  // been handed out yet.
  std::atomic<size_t> pending{0};

  std::mutex lock;
  std::deque<std::unique_ptr<Transfer>> incoming;
  std::deque<Answer> finished;  // also the requests refused before a transfer
  bool stop = false;
  std::thread thread;

  // The thread's own.
  std::deque<std::unique_ptr<Transfer>> waiting;
  std::map<CURL*, std::unique_ptr<Transfer>> running;

  static size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // A body of exactly `cap` bytes passes. With a cap of 4194304 and 4190000 bytes held, a block
    // of 16384 would make 4206384, so it is dropped and the transfer ends.
    if (t->body.size() + n > t->cap) {
      t->overCap = true;
      return 0;  // ends the transfer with a write error
    }
    t->body.append(data, n);
    return n;
  }

  void Finish(Transfer& t, FetchResult r) {
    // Runs before the lock is taken, so a slow step such as decoding does not block Get or Poll.
    if (t.prepare) t.prepare(r);
    std::lock_guard<std::mutex> g(lock);
    finished.push_back({std::move(t.done), std::move(r)});
  }

  void Start(std::unique_ptr<Transfer> t) {
    CURL* e = curl->easy_init();
    if (!e) {
      Finish(*t, FetchResult{false, 0, {}, "cannot start a transfer", {}});
      return;
    }
    t->easy = e;
    t->cap = limits.maxBodyBytes;
    curl->easy_setopt(e, CURLOPT_URL, t->url.c_str());
    curl->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl->easy_setopt(e, CURLOPT_MAXREDIRS, limits.maxRedirects);
    curl->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl->easy_setopt(e, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    curl->easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl->easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Turns down a body whose announced length is already too large; Write catches one that grows
    // past the cap without announcing it.
    curl->easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBodyBytes));
    curl->easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::Write);
    // libcurl keeps this raw pointer, and the one to `error` below. Both stay good when the
    // unique_ptr moves into `running`, since the Transfer itself does not move.
    curl->easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl->easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl->easy_setopt(e, CURLOPT_USERAGENT, "KestrelMoto");
    curl->multi_add_handle(multi, e);
    running.emplace(e, std::move(t));
  }

  void Fill() {
    // A `maxParallel` of 0 counts as 1, otherwise waiting requests would never start.
    while (!waiting.empty() && running.size() < std::max<size_t>(1, limits.maxParallel)) {
      auto t = std::move(waiting.front());
      waiting.pop_front();
      Start(std::move(t));
    }
  }

  FetchResult Outcome(Transfer& t, CURLcode code) {
    FetchResult r;
    curl->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
    // Tested before the general failure: when Write stops a transfer, libcurl reports only a write
    // error, which would hide the real cause.
    if (t.overCap || code == CURLE_FILESIZE_EXCEEDED) {
      r.error = "the body is larger than the cap";
    } else if (code != CURLE_OK) {
      // The buffer holds the more detailed text but may be empty, in which case the generic text
      // for the code is used.
      r.error = t.error[0] ? std::string(t.error) : std::string(curl->easy_strerror(code));
    } else if (r.status < 200 || r.status >= 300) {
      r.error = "HTTP status " + std::to_string(r.status);
    } else {
      r.ok = true;
      r.body = std::move(t.body);
    }
    return r;
  }

  void Run() {
    while (true) {
      {
        // Held only while the queue is emptied, so Get and Poll do not wait for network work.
        std::lock_guard<std::mutex> g(lock);
        if (stop) break;
        while (!incoming.empty()) {
          waiting.push_back(std::move(incoming.front()));
          incoming.pop_front();
        }
      }
      Fill();
      int still = 0;
      curl->multi_perform(multi, &still);
      int left = 0;
      while (CURLMsg* m = curl->multi_info_read(multi, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        CURL* e = m->easy_handle;
        // Copied out first, because removing the handle below invalidates the message `m` points
        // to.
        CURLcode code = m->data.result;
        auto it = running.find(e);
        curl->multi_remove_handle(multi, e);
        if (it != running.end()) {
          std::unique_ptr<Transfer> t = std::move(it->second);
          running.erase(it);
          // Outcome needs the easy handle for the status, so the handle is cleaned up only after
          // this.
          Finish(*t, Outcome(*t, code));
        }
        curl->easy_cleanup(e);
      }
      // Gives the slots just freed to waiting requests before the sleep instead of after it.
      Fill();
      // Sleeps until a socket moves, a new request wakes it, or a timer of libcurl is due.
      curl->multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    // Transfers still open at the stop are dropped without an answer; their handles must leave the
    // multi handle before it is cleaned up.
    for (auto& [easy, t] : running) {
      curl->multi_remove_handle(multi, easy);
      curl->easy_cleanup(easy);
    }
    running.clear();
  }
};

// libcurl is opened and set up, with its TLS library, at the first request, not here: a game
// that makes no request (offline, or the ads not yet due) never loads them.
HttpFetcher::HttpFetcher(FetchLimits limits) : impl_(std::make_unique<Impl>()) {
  impl_->limits = limits;
}

HttpFetcher::~HttpFetcher() {
  // The thread exists only once a request was queued, which also means `curl` and `multi` are set.
  if (impl_->thread.joinable()) {
    {
      std::lock_guard<std::mutex> g(impl_->lock);
      impl_->stop = true;
    }
    impl_->curl->multi_wakeup(impl_->multi);
    impl_->thread.join();
  }
  if (impl_->multi) impl_->curl->multi_cleanup(impl_->multi);
}

unsigned HttpFetcher::Get(const std::string& url, FetchCallback done, FetchPrepare prepare) {
  unsigned id = impl_->nextId++;
  ++impl_->pending;
  // Moves `done` away, so a caller of this lambda must return straight after it.
  auto refuse = [&](const char* why) {
    std::lock_guard<std::mutex> g(impl_->lock);
    impl_->finished.push_back({std::move(done), FetchResult{false, 0, {}, why, {}}});
  };
  if (!IsFetchableAddress(url)) {
    refuse("only http and https addresses are fetched");
    return id;
  }
  if (impl_->limits.offline) {
    refuse("this run fetches nothing (offline)");
    return id;
  }
  // The engine is tried once; after a failure later requests are refused without another attempt.
  if (!impl_->multi && !impl_->engineTried) {
    impl_->engineTried = true;
    std::string why;
    impl_->curl = OpenCurl(why);
    if (impl_->curl) impl_->multi = impl_->curl->multi_init();
    else Log::Error("fetching: " + why + "; no request is made this run");
  }
  if (!impl_->multi) {
    refuse("no transfer engine");
    return id;
  }
  auto t = std::make_unique<Transfer>();
  t->id = id;
  t->url = url;
  t->done = std::move(done);
  t->prepare = std::move(prepare);
  {
    std::lock_guard<std::mutex> g(impl_->lock);
    impl_->incoming.push_back(std::move(t));
  }
  if (!impl_->thread.joinable()) impl_->thread = std::thread([impl = impl_.get()] { impl->Run(); });
  // Ends the worker's sleep early; otherwise the request could wait up to 100 ms to be picked up.
  impl_->curl->multi_wakeup(impl_->multi);
  return id;
}

void HttpFetcher::Poll() {
  // Answers first taken out, then called: a callback may start a new request.
  std::deque<Answer> ready;
  {
    std::lock_guard<std::mutex> g(impl_->lock);
    ready.swap(impl_->finished);
  }
  for (auto& [cb, r] : ready) {
    // Lowered before the callback, so Pending called from inside it no longer counts this request.
    --impl_->pending;
    if (cb) cb(std::move(r));
  }
}

size_t HttpFetcher::Pending() const { return impl_->pending.load(); }

}  // namespace km::net
