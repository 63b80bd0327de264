#pragma once
// Entities back to the entity-file format, and the debug dump built on it.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace km {

class Entity;

// The entity-file JSON of `root` and its children. `pathOf` names referenced entities
// ("" for one that cannot be named: written as null with a warning).
nlohmann::json EntityToJson(const Entity& root,
                            const std::function<std::string(const Entity*)>& pathOf);

// A readable tree of `root`: each entity with its tag, layer, active flag and pose, each
// component with its field values; references show the full path of their target.
std::string DumpEntity(const Entity& root);

}  // namespace km
