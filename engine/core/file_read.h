#pragma once
// Every file the program reads whole goes through ReadWholeFile: only a regular file
// (never a FIFO, a device or a directory, which could block or never end), and never more
// than a cap, so /dev/zero or a runaway file cannot take the memory.
#include <cstddef>
#include <string>

namespace km {

inline constexpr size_t kMaxAssetFileBytes = 64u << 20;   // scenes, layouts, templates
inline constexpr size_t kMaxScriptFileBytes = 16u << 20;  // scenario scripts
inline constexpr size_t kMaxConfigFileBytes = 8u << 20;   // channel files, like SDK messages
inline constexpr size_t kMaxSmallFileBytes = 1u << 20;    // build list, slice files, texts

// The bytes of `path` in `out`; false with `error` set ("is not a regular file", "is
// 80000000 bytes, more than the 67108864 allowed", "cannot be read: ...").
bool ReadWholeFile(const std::string& path, size_t maxBytes, std::string& out, std::string& error);

}  // namespace km
