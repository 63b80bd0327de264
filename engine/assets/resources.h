#pragma once
// Assets by resource path: "UI/MainPanel", "Templates/NexaOperate", "Sounds/Button",
// "Pictures/coin". A path names a file under one of the asset roots, without extension.
//
// Entity files (scenes, UI layouts, templates; the format is in docs/assets.md) load with
// Load, which parses once and shares the result, and become entities with Instantiate:
//
//   Entity* panel = Resources::Instantiate("UI/MainPanel", canvas);
//   if (!panel) return;  // missing or malformed: already logged
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace km {

class Entity;
class EntityFile;  // engine/assets/entity_asset.h

class Resources {
 public:
  // The roots searched in order: the source tree's assets/ first, then the build's
  // generated assets (sounds and pictures made at build time). Clears the asset cache.
  static void SetRoots(std::vector<std::string> roots);
  static const std::vector<std::string>& Roots();
  // The file of a resource path with one of the extensions (".json", ".wav" ...), or
  // nothing. Paths that climb out of the roots ("..", absolute paths) are refused (logged).
  static std::optional<std::string> FindFile(const std::string& resourcePath,
                                             std::initializer_list<const char*> extensions);

  // The entity file at `path` (".json" added), parsed once per engine and then shared from
  // the engine's cache (without an engine, parsed every time).
  // Null when it is missing or malformed; the error is logged with the file and the place.
  static std::shared_ptr<const EntityFile> Load(const std::string& path);
  // Parses entity-file text that does not come from the asset folders (tools, tests);
  // `name` stands for the file in messages. Not cached.
  static std::shared_ptr<const EntityFile> Parse(const std::string& text, const std::string& name);
  // Forgets every asset the current engine cached (tests, and tools that rewrite files).
  static void ClearCache();

  // Builds the file's one root entity with its children under `parent` (nullptr: the root
  // of the active scene), sets the fields, resolves the references, then runs OnCreate
  // (and OnEnable where active) of every new component before returning. The stored pose
  // is the local pose under `parent`, or with `keepWorldPose` the world pose.
  // Null on any error, and then nothing of the file is left behind. Usable from inside
  // component hooks during a frame.
  static Entity* Instantiate(const std::string& path, Entity* parent = nullptr,
                             bool keepWorldPose = false);
  static Entity* Instantiate(const EntityFile& asset, Entity* parent = nullptr,
                             bool keepWorldPose = false);
  // Every root of the file (a scene may have several), in file order; empty on error.
  static std::vector<Entity*> InstantiateAll(const EntityFile& asset, Entity* parent = nullptr,
                                             bool keepWorldPose = false);

  // The entity file text (pretty JSON) for `root` and its children; references to entities
  // outside the tree are written as null, with a warning.
  static std::string Write(const Entity& root);
};

}  // namespace km
