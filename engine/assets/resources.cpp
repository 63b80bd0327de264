/*
 * Finds the file behind a resource path by checking the path itself, then trying the asset roots
 * in order with the given extensions.
 */
#include "engine/assets/resources.h"

#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/log_quote.h"

namespace km {

namespace {
std::vector<std::string>& RootList() {
  static std::vector<std::string> roots = {KM_ASSET_DIR, KM_GENERATED_ASSET_DIR};
  return roots;
}

bool SafeRelative(const std::string& p) {
  if (p.empty() || p[0] == '/' || p[0] == '\\') return false;
  std::filesystem::path path(p);
  // Compares whole path parts: "a..b" passes, while "a/../b" is refused even though it would stay
  // inside.
  for (auto& part : path)
    if (part == "..") return false;
  return true;
}
}  // namespace

void Resources::SetRoots(std::vector<std::string> roots) {
  RootList() = std::move(roots);
  ClearCache();
}
const std::vector<std::string>& Resources::Roots() { return RootList(); }

std::optional<std::string> Resources::FindFile(const std::string& resourcePath,
                                               std::initializer_list<const char*> extensions) {
  if (!SafeRelative(resourcePath)) {
    Log::Error("resource path '" + Quote(resourcePath) + "' is refused: it leaves the asset folders");
    return std::nullopt;
  }
  std::error_code ec;
  // Roots come before extensions: with {".wav", ".ogg"}, an .ogg in the first root wins over a
  // .wav in the second. A miss is not logged here, so reporting it is up to the caller.
  for (const auto& root : RootList())
    for (const char* ext : extensions) {
      std::filesystem::path f = std::filesystem::path(root) / (resourcePath + ext);
      if (std::filesystem::is_regular_file(f, ec)) return f.string();
    }
  return std::nullopt;
}

}  // namespace km
