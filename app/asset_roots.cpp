/*
 * Picks the folders the game's data is read from by trying the sources in a fixed order and
 * stopping at the first that serves. A bad option ends the search with an error, while a bad
 * environment value only adds a warning and the search goes on. Both go through the same splitting
 * and checking; the later places need only hold the game's build list. Nothing is kept between
 * calls.
 */
#include "app/asset_roots.h"

#include <filesystem>

namespace km::app {

namespace fs = std::filesystem;

namespace {

// Empty pieces are dropped, so "a::b" gives a and b. The loop ends because start passes the size
// once the last piece is taken.
std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) parts.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The error_code overload turns a path that cannot be examined into false instead of an exception.
bool HoldsGame(const std::vector<std::string>& roots) {
  std::error_code ec;
  for (const auto& r : roots)
    if (fs::is_regular_file(fs::path(r) / "Scenes" / "build.json", ec)) return true;
  return false;
}

// A folder list given by the player: every entry a folder, one of them the game's.
std::string CheckList(const std::vector<std::string>& roots, const std::string& list) {
  // An empty result means the list passed; otherwise it is the tail of a message that the caller
  // prefixes with the source.
  std::error_code ec;
  if (roots.empty()) return "names no folder";
  for (const auto& r : roots)
    if (!fs::is_directory(r, ec)) return "'" + r + "' is not a folder";
  if (!HoldsGame(roots)) return "'" + list + "' holds no Scenes/build.json";
  return {};
}

}  // namespace

std::string ProgramPath() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

AssetRootsFound FindAssetRoots(const std::string& option, const char* environment,
                               const std::string& programPath) {
  AssetRootsFound found;
  if (!option.empty()) {
    auto roots = Split(option);
    std::string why = CheckList(roots, option);
    if (!why.empty()) {
      found.error = "--assets: " + why;
      return found;
    }
    found.roots = roots;
    found.from = "--assets";
    return found;
  }
  if (environment && *environment) {
    auto roots = Split(environment);
    std::string why = CheckList(roots, environment);
    if (why.empty()) {
      found.roots = roots;
      found.from = "KESTREL_MOTO_ASSETS";
      return found;
    }
    found.warnings.push_back("KESTREL_MOTO_ASSETS: " + why + "; looking in the usual places");
  }
  if (!programPath.empty()) {
    std::error_code ec;
    // /opt/km/bin/prog gives /opt/km/share/kestrel-moto: the first parent_path drops the file
    // name, the second its folder.
    fs::path share = fs::path(programPath).parent_path().parent_path() / "share" / "kestrel-moto";
    fs::path normal = fs::weakly_canonical(share, ec);
    if (ec) normal = share;
    if (HoldsGame({normal.string()})) {
      found.roots = {normal.string()};
      found.from = "next to the program";
      return found;
    }
  }
  std::vector<std::string> buildTree = {KM_ASSET_DIR, KM_GENERATED_ASSET_DIR};
  if (HoldsGame(buildTree)) {
    found.roots = buildTree;
    found.from = "the build tree";
    return found;
  }
  found.error =
      "the game's data was not found next to the program (../share/kestrel-moto) nor in the "
      "build tree; give its folders with --assets DIR[:DIR] or KESTREL_MOTO_ASSETS";
  return found;
}

}  // namespace km::app
