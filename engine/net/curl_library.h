#pragma once
// libcurl, opened at the first request (dlopen) rather than linked: linking it loads its TLS,
// Kerberos, LDAP and name libraries into every run, ~5.6 MB resident in a ride that makes no
// request. The header gives the types and constants; the functions come from here.
#include <curl/curl.h>

#include <string>

namespace km::net {

struct CurlApi {
  CURLcode (*global_init)(long flags);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  const char* (*easy_strerror)(CURLcode);
  void (*easy_cleanup)(CURL*);
  CURLM* (*multi_init)();
  CURLMcode (*multi_add_handle)(CURLM*, CURL*);
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
  CURLMcode (*multi_perform)(CURLM*, int*);
  CURLMsg* (*multi_info_read)(CURLM*, int*);
  CURLMcode (*multi_poll)(CURLM*, struct curl_waitfd[], unsigned int, int, int*);
  CURLMcode (*multi_wakeup)(CURLM*);
  CURLMcode (*multi_cleanup)(CURLM*);
};

// Opens the library and runs its global set-up, once per process; null (with `error` set,
// the same on every call) when the library or one of its functions is missing.
const CurlApi* OpenCurl(std::string& error);
// Whether OpenCurl has been called in this process (the library may be in memory since).
bool CurlOpenTried();

}  // namespace km::net
