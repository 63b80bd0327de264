#include "engine/net/http_fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <mutex>

namespace km::net {

namespace {

void GlobalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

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
  CURL* easy = nullptr;
  std::string body;
  bool overCap = false;
  size_t cap = 0;
  char error[CURL_ERROR_SIZE] = {};
};

struct HttpFetcher::Impl {
  FetchLimits limits;
  CURLM* multi = nullptr;
  unsigned nextId = 1;
  std::deque<std::unique_ptr<Transfer>> waiting;
  std::map<CURL*, std::unique_ptr<Transfer>> running;
  std::deque<std::pair<FetchCallback, FetchResult>> answers;  // refused before a request

  static size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->body.size() + n > t->cap) {
      t->overCap = true;
      return 0;  // ends the transfer with a write error
    }
    t->body.append(data, n);
    return n;
  }

  void Start(std::unique_ptr<Transfer> t) {
    CURL* e = curl_easy_init();
    if (!e) {
      answers.push_back({std::move(t->done), FetchResult{false, 0, {}, "cannot start a transfer"}});
      return;
    }
    t->easy = e;
    t->cap = limits.maxBodyBytes;
    curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, limits.maxRedirects);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBodyBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::Write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "KestrelMoto");
    curl_multi_add_handle(multi, e);
    running.emplace(e, std::move(t));
  }

  void Fill() {
    while (!waiting.empty() && running.size() < std::max<size_t>(1, limits.maxParallel)) {
      auto t = std::move(waiting.front());
      waiting.pop_front();
      Start(std::move(t));
    }
  }

  static FetchResult Outcome(Transfer& t, CURLcode code) {
    FetchResult r;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
    if (t.overCap || code == CURLE_FILESIZE_EXCEEDED) {
      r.error = "the body is larger than the cap";
    } else if (code != CURLE_OK) {
      r.error = t.error[0] ? std::string(t.error) : std::string(curl_easy_strerror(code));
    } else if (r.status < 200 || r.status >= 300) {
      r.error = "HTTP status " + std::to_string(r.status);
    } else {
      r.ok = true;
      r.body = std::move(t.body);
    }
    return r;
  }
};

HttpFetcher::HttpFetcher(FetchLimits limits) : impl_(std::make_unique<Impl>()) {
  GlobalInitOnce();
  impl_->limits = limits;
  impl_->multi = curl_multi_init();
}

HttpFetcher::~HttpFetcher() {
  for (auto& [easy, t] : impl_->running) {
    curl_multi_remove_handle(impl_->multi, easy);
    curl_easy_cleanup(easy);
  }
  impl_->running.clear();
  if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

unsigned HttpFetcher::Get(const std::string& url, FetchCallback done) {
  unsigned id = impl_->nextId++;
  if (!IsFetchableAddress(url)) {
    impl_->answers.push_back(
        {std::move(done), FetchResult{false, 0, {}, "only http and https addresses are fetched"}});
    return id;
  }
  if (!impl_->multi) {
    impl_->answers.push_back({std::move(done), FetchResult{false, 0, {}, "no transfer engine"}});
    return id;
  }
  auto t = std::make_unique<Transfer>();
  t->id = id;
  t->url = url;
  t->done = std::move(done);
  impl_->waiting.push_back(std::move(t));
  impl_->Fill();
  return id;
}

void HttpFetcher::Poll() {
  // Answers first taken out, then called: a callback may start a new request.
  std::deque<std::pair<FetchCallback, FetchResult>> ready;
  ready.swap(impl_->answers);
  if (impl_->multi && !impl_->running.empty()) {
    int still = 0;
    curl_multi_perform(impl_->multi, &still);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(impl_->multi, &left)) {
      if (m->msg != CURLMSG_DONE) continue;
      CURL* e = m->easy_handle;
      CURLcode code = m->data.result;
      auto it = impl_->running.find(e);
      curl_multi_remove_handle(impl_->multi, e);
      if (it != impl_->running.end()) {
        FetchResult r = Impl::Outcome(*it->second, code);
        ready.push_back({std::move(it->second->done), std::move(r)});
        impl_->running.erase(it);
      }
      curl_easy_cleanup(e);
    }
  }
  impl_->Fill();
  for (auto& [cb, r] : ready)
    if (cb) cb(std::move(r));
}

size_t HttpFetcher::Pending() const {
  return impl_->waiting.size() + impl_->running.size() + impl_->answers.size();
}

}  // namespace km::net
