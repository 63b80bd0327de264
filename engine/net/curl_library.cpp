/*
 * Loads libcurl at run time and hands out a table of its functions, so the program can start
 * without the library. The first OpenCurl call does the loading and global set-up, and later calls
 * reuse its result, failure included. CurlOpenTried lets others ask whether that has begun without
 * triggering it.
 */
#include "engine/net/curl_library.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace km::net {

namespace {

struct Loaded {
  CurlApi api{};
  bool ok = false;
  std::string error;
};

// F is taken from the table's field, so each field's type must match the signature of the function
// named.
template <typename F>
bool Find(void* lib, const char* name, F& out, std::string& error) {
  void* f = dlsym(lib, name);
  if (!f) {
    error = std::string("libcurl lacks ") + name;
    return false;
  }
  out = reinterpret_cast<F>(f);
  return true;
}

Loaded Open() {
  Loaded l;
  // The library's run-time name first; the development link only where that is missing.
  void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  // dlerror below then describes this second attempt.
  if (!lib) lib = dlopen("libcurl.so", RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = dlerror();
    l.error = std::string("libcurl cannot be opened: ") + (why ? why : "not found");
    return l;
  }
  CurlApi& a = l.api;
  // Kept open for the rest of the run: its threads and handles may outlive any one fetcher.
  l.ok = Find(lib, "curl_global_init", a.global_init, l.error) &&
         Find(lib, "curl_easy_init", a.easy_init, l.error) &&
         Find(lib, "curl_easy_setopt", a.easy_setopt, l.error) &&
         Find(lib, "curl_easy_getinfo", a.easy_getinfo, l.error) &&
         Find(lib, "curl_easy_strerror", a.easy_strerror, l.error) &&
         Find(lib, "curl_easy_cleanup", a.easy_cleanup, l.error) &&
         Find(lib, "curl_multi_init", a.multi_init, l.error) &&
         Find(lib, "curl_multi_add_handle", a.multi_add_handle, l.error) &&
         Find(lib, "curl_multi_remove_handle", a.multi_remove_handle, l.error) &&
         Find(lib, "curl_multi_perform", a.multi_perform, l.error) &&
         Find(lib, "curl_multi_info_read", a.multi_info_read, l.error) &&
         Find(lib, "curl_multi_poll", a.multi_poll, l.error) &&
         Find(lib, "curl_multi_wakeup", a.multi_wakeup, l.error) &&
         Find(lib, "curl_multi_cleanup", a.multi_cleanup, l.error);
  // The && chain stops at the first missing function, so l.error names that one and the set-up
  // runs only with a full table.
  if (l.ok && a.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    l.ok = false;
    l.error = "libcurl's set-up failed";
  }
  return l;
}

std::atomic<bool> gTried{false};

}  // namespace

bool CurlOpenTried() { return gTried.load(); }

const CurlApi* OpenCurl(std::string& error) {
  static std::once_flag once;
  static Loaded loaded;
  // Set before loading, so it can read true while another thread is still inside Open.
  gTried = true;
  // Threads arriving together wait here until the one load is done, after which `loaded` is only
  // read.
  std::call_once(once, [] { loaded = Open(); });
  if (!loaded.ok) {
    // `error` is written only on failure. On success the pointer refers to static storage, and the
    // caller must not free it.
    error = loaded.error;
    return nullptr;
  }
  return &loaded.api;
}

}  // namespace km::net
