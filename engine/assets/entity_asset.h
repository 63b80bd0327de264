#pragma once
// A parsed entity file: scenes, UI layouts and templates share this one format (see
// docs/assets.md). Parsing checks the structure and the component type names; the field
// values are kept as JSON and checked when the asset is instantiated, against the fields
// each component declares.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/vec.h"

namespace km {

struct ComponentType;

struct ComponentAsset {
  std::string type;
  const ComponentType* kind = nullptr;  // from the registry; never null in a parsed asset
  bool enabled = true;
  nlohmann::json fields = nlohmann::json::object();
};

struct EntityAsset {
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  Vec3 position{};
  Vec3 rotation{};  // Euler degrees
  Vec3 scale{1, 1, 1};
  std::vector<ComponentAsset> components;
  std::vector<EntityAsset> children;
  std::string path;  // "Root/Child" inside the file, for messages
};

class EntityFile {
 public:
  // Parses a file's text. `resourcePath` ("UI/MainPanel") and `file` (its location on disk)
  // name the asset in messages. Null, with every problem logged as an error, on failure.
  static std::shared_ptr<const EntityFile> Parse(const std::string& text,
                                                 const std::string& resourcePath,
                                                 const std::string& file);

  const std::string& ResourcePath() const { return resourcePath_; }
  const std::string& File() const { return file_; }
  // "UI/MainPanel (/.../assets/UI/MainPanel.json)": how messages name the asset.
  std::string Describe() const;
  const std::vector<EntityAsset>& Roots() const { return roots_; }
  size_t EntityCount() const { return entityCount_; }

 private:
  std::string resourcePath_;
  std::string file_;
  std::vector<EntityAsset> roots_;
  size_t entityCount_ = 0;
};

}  // namespace km
