#pragma once
// Linked shader programs kept on disk as the driver's own binaries and loaded from there in
// later runs, so a run compiles no GLSL once its programs are kept. In a software driver
// every compile, even one its own cache skips, leaves megabytes of compiler state behind
// (~8 MB in a Level1 ride). A file is found by a hash of both sources and the driver's
// name and version; the driver checks the binary itself (its build and a checksum) and
// refuses a stale or damaged one, which is then compiled again and its file written anew.
#include <epoxy/gl.h>

#include <string>

namespace km::gl {

// The folder the programs are kept in (made when needed); "" keeps none (the default).
void UseProgramCache(const std::string& folder);

// A program from the kept binary for these two complete sources, or 0 (none kept, or the
// driver refused it: logged, and counted as rejected).
GLuint LoadKeptProgram(const std::string& vertex, const std::string& fragment);
// Keeps a program just linked from these sources (written whole or not at all).
void KeepProgram(GLuint program, const std::string& vertex, const std::string& fragment);
// Whether programs are kept: BuildProgram asks the driver to make them retrievable.
bool KeepingPrograms();

struct ProgramCacheCounts {
  int loaded = 0, kept = 0, rejected = 0;
};
ProgramCacheCounts ProgramCacheStats();

}  // namespace km::gl
