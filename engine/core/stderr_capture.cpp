/*
 * Points file descriptor 2 at a temporary file, then puts the old one back and splits what was
 * written into lines. `savedFd_` is also the state: below zero there is nothing to give back, so
 * the destructor after Finish does nothing.
 */
#include "engine/core/stderr_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace km {

StderrCapture::StderrCapture() {
  // A file and not a pipe: a library that writes more than a pipe holds would block.
  char name[] = "/tmp/km-stderr-XXXXXX";
  fileFd_ = mkstemp(name);
  if (fileFd_ < 0) return;
  // The file lives on through its descriptor, so no name stays in /tmp even after a crash.
  unlink(name);
  std::fflush(stderr);
  savedFd_ = dup(2);
  if (savedFd_ < 0 || dup2(fileFd_, 2) < 0) {
    if (savedFd_ >= 0) close(savedFd_);
    close(fileFd_);
    savedFd_ = fileFd_ = -1;
  }
}

StderrCapture::~StderrCapture() { Finish(); }

std::vector<std::string> StderrCapture::Finish() {
  std::vector<std::string> lines;
  if (savedFd_ < 0) return lines;
  // Text still buffered must reach the file before descriptor 2 changes back.
  std::fflush(stderr);
  dup2(savedFd_, 2);
  close(savedFd_);
  savedFd_ = -1;
  std::string text;
  if (lseek(fileFd_, 0, SEEK_SET) == 0) {
    char buf[4096];
    ssize_t n;
    while ((n = read(fileFd_, buf, sizeof buf)) > 0 && text.size() < (1u << 20))
      text.append(buf, size_t(n));
  }
  close(fileFd_);
  fileFd_ = -1;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

}  // namespace km
