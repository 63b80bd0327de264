#include "engine/core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace km {

bool ReadWholeFile(const std::string& path, size_t maxBytes, std::string& out, std::string& error) {
  out.clear();
  // Not blocking on open: a FIFO with no writer would wait for ever before the check below.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = std::string("cannot be read: ") + std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = false;
  if (::fstat(fd, &st) != 0) {
    error = std::string("cannot be read: ") + std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? "is a directory, not a file" : "is not a regular file";
  } else if (size_t(st.st_size) > maxBytes) {
    error = "is " + std::to_string(st.st_size) + " bytes, more than the " +
            std::to_string(maxBytes) + " allowed";
  } else {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    out.resize(size_t(st.st_size));
    size_t got = 0;
    ok = true;
    // A file that grows while it is read is read up to the cap only.
    while (true) {
      if (got == out.size()) {
        if (out.size() > maxBytes) break;
        out.resize(std::min(maxBytes + 1, out.size() + 65536));
      }
      ssize_t n = ::read(fd, out.data() + got, out.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = std::string("cannot be read: ") + std::strerror(errno);
        ok = false;
        break;
      }
      if (n == 0) break;
      got += size_t(n);
    }
    out.resize(got);
    if (ok && got > maxBytes) {
      error = "grew past the " + std::to_string(maxBytes) + " bytes allowed while it was read";
      ok = false;
    }
  }
  ::close(fd);
  if (!ok) out.clear();
  return ok;
}

}  // namespace km
