/*
 * Connects scene names to the asset files that fill them. The build list is read, parsed and
 * checked entry by entry into a list that keeps the file's order. Later the engine's scene builder
 * takes a scene's name, loads the entity file of that name and instantiates its roots.
 */
#include "engine/assets/scenes.h"

#include <fmt/format.h>

#include <set>

#include <nlohmann/json.hpp>

#include "engine/assets/entity_asset.h"
#include "engine/assets/json_text.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/core/log_quote.h"

namespace km {

std::vector<std::string> LoadBuildList(const std::string& path) {
  std::optional<std::string> file = Resources::FindFile(path, {".json"});
  if (!file) {
    Log::Error("build list '" + Quote(path) + "' not found: no " + Quote(path) +
               ".json under the asset folders");
    return {};
  }
  // Failures after the file is found end here, so the message names both the asset path and the
  // file. A file holding [] also gives an empty list, but logs nothing.
  auto fail = [&](const std::string& what) {
    Log::Error("build list '" + Quote(path) + "' (" + Quote(*file) + "): " + what +
               "; no scene can be loaded");
    return std::vector<std::string>{};
  };
  std::string text, error;
  if (!ReadWholeFile(*file, kMaxSmallFileBytes, text, error)) return fail(error);
  std::optional<nlohmann::json> parsed = ParseJson(text, error);
  if (!parsed) return fail(error);
  const nlohmann::json& doc = *parsed;
  if (!doc.is_array()) return fail("expected a list of scene names");
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (size_t i = 0; i < doc.size(); ++i) {
    const auto& item = doc[i];
    if (!item.is_string() || item.get<std::string>().empty())
      return fail(fmt::format("position {} is not a scene name", i));
    std::string name = item.get<std::string>();
    // BuildSceneFromAsset joins a scene's name to "Scenes/", so a name must be a single path part.
    if (name.find_first_of("/\\") != std::string::npos || name == "." || name == "..")
      return fail(fmt::format("position {}: '{}' is not a plain scene name", i, Quote(name)));
    // Positions count from 0: ["Menu", "Game", "Menu"] fails at position 2.
    if (!seen.insert(name).second)
      return fail(fmt::format("position {}: '{}' is listed twice", i, Quote(name)));
    names.push_back(std::move(name));
  }
  return names;
}

bool BuildSceneFromAsset(Scene& scene) {
  std::shared_ptr<const EntityFile> asset = Resources::Load("Scenes/" + scene.Name());
  if (!asset) return false;
  // A file without roots is a valid empty scene. This has to be settled before InstantiateAll,
  // whose empty result means an error.
  if (asset->Roots().empty()) return true;
  // Only the name of `scene` is used; the null parent means the active scene, so `scene` must be
  // the active one by now.
  return !Resources::InstantiateAll(*asset, nullptr).empty();
}

void InstallSceneBuilder(Engine& engine) { engine.SetSceneBuilder(BuildSceneFromAsset); }

}  // namespace km
