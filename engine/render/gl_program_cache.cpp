#include "engine/render/gl_program_cache.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <unistd.h>

#include "engine/core/log.h"

namespace km::gl {

namespace {

constexpr char kMagic[4] = {'K', 'M', 'P', 'B'};
// Source changes leave the old files behind; past this many the folder starts afresh.
constexpr int kMostFiles = 256;

struct Header {
  char magic[4];
  uint32_t format;  // the driver's binary format
  uint64_t check;   // a second hash of the sources, against a clash of file names
};

struct Cache {
  std::string folder;
  bool checked = false;  // the driver's support and the folder looked at
  bool usable = false;
  std::string driver;  // renderer and version: part of every key
  ProgramCacheCounts counts;
} gCache;

uint64_t Fnv(uint64_t h, const std::string& s) {
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return (h ^ 0xff) * 1099511628211ull;  // ends each part, so "ab"+"c" differs from "a"+"bc"
}

std::string String(GLenum name) {
  const auto* s = reinterpret_cast<const char*>(glGetString(name));
  return s ? s : "";
}

// Looked at once, with the context current: the driver must offer a binary format, and the
// folder must exist or be made.
bool Usable() {
  if (gCache.checked) return gCache.usable;
  gCache.checked = true;
  if (gCache.folder.empty()) return false;
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  if (formats <= 0) {
    Log::Info("drawing: the driver gives no program binaries; programs are compiled each run");
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(gCache.folder, ec);
  if (ec) {
    Log::Warning("drawing: the program folder " + gCache.folder + " cannot be made (" + ec.message() +
                 "); programs are compiled each run");
    return false;
  }
  int files = 0;
  for (auto it = std::filesystem::directory_iterator(gCache.folder, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    ++files;
  if (files > kMostFiles) {
    for (auto it = std::filesystem::directory_iterator(gCache.folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
      std::filesystem::remove(it->path(), ec);
  }
  gCache.driver = String(GL_VENDOR) + "\n" + String(GL_RENDERER) + "\n" + String(GL_VERSION);
  gCache.usable = true;
  return true;
}

void Keys(const std::string& vertex, const std::string& fragment, std::string& path, uint64_t& check) {
  uint64_t name = Fnv(Fnv(Fnv(14695981039346656037ull, gCache.driver), vertex), fragment);
  check = Fnv(Fnv(Fnv(0x9e3779b97f4a7c15ull, fragment), vertex), gCache.driver);
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(name));
  path = gCache.folder + "/" + hex + ".bin";
}

}  // namespace

void UseProgramCache(const std::string& folder) {
  gCache = Cache{};
  gCache.folder = folder;
}

bool KeepingPrograms() { return Usable(); }

ProgramCacheCounts ProgramCacheStats() { return gCache.counts; }

GLuint LoadKeptProgram(const std::string& vertex, const std::string& fragment) {
  if (!Usable()) return 0;
  std::string path;
  uint64_t check = 0;
  Keys(vertex, fragment, path, check);
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;  // not kept yet
  const std::string file((std::istreambuf_iterator<char>(in)), {});
  Header h{};
  if (file.size() > sizeof h) std::memcpy(&h, file.data(), sizeof h);
  GLuint p = 0;
  if (file.size() > sizeof h && std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && h.check == check) {
    p = glCreateProgram();
    glProgramBinary(p, h.format, file.data() + sizeof h, GLsizei(file.size() - sizeof h));
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
      glDeleteProgram(p);
      p = 0;
    }
  }
  if (!p) {
    ++gCache.counts.rejected;
    Log::Warning("drawing: the kept program " + path + " is stale or damaged; it is compiled again");
    return 0;
  }
  ++gCache.counts.loaded;
  return p;
}

void KeepProgram(GLuint program, const std::string& vertex, const std::string& fragment) {
  if (!Usable()) return;
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return;
  std::string file(sizeof(Header) + size_t(length), '\0');
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  GLsizei got = 0;
  GLenum format = 0;
  glGetProgramBinary(program, length, &got, &format, file.data() + sizeof h);
  if (got <= 0) return;
  h.format = format;
  std::string path;
  Keys(vertex, fragment, path, h.check);
  std::memcpy(file.data(), &h, sizeof h);
  file.resize(sizeof h + size_t(got));
  // Written beside it and renamed: a run stopped while writing leaves no half file, and two
  // runs writing the same program at once each rename a whole one.
  const std::string part = path + "." + std::to_string(getpid()) + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(file.data(), std::streamsize(file.size()));
    if (!out.flush()) {
      std::error_code ec;
      std::filesystem::remove(part, ec);
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(part, path, ec);
  if (ec) {
    std::filesystem::remove(part, ec);
    return;
  }
  ++gCache.counts.kept;
}

}  // namespace km::gl
