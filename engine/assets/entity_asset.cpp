/*
 * Turns the text of an entity file into a tree of EntityAsset values, checking its structure and
 * component types on the way. EntityFile::Parse reads the JSON under a depth limit, then hands
 * each root to Parser, which recurses through the children and fills the tree in place. Structural
 * errors are collected in a list shared by both, so one run can report several of them, and a
 * single one makes Parse return null. Warnings leave the result usable. The resource path and file
 * must be stored before the first message, because Describe reads them.
 */
#include "engine/assets/entity_asset.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/assets/field_io.h"
#include "engine/assets/json_text.h"
#include "engine/core/log_quote.h"
#include "engine/assets/registry.h"
#include "engine/core/log.h"

namespace km {

namespace {

using nlohmann::json;

class Parser {
 public:
  Parser(const EntityFile& file, std::vector<std::string>& errors)
      : file_(file), errors_(errors) {}

  // Recording an error does not stop the walk, but it dooms the file: Parse returns null once the
  // list holds anything.
  void Error(const std::string& where, const std::string& what) {
    errors_.push_back(file_.Describe() + ": " + where + ": " + what);
  }
  // Logged at once, so a file's warnings come before its collected errors in the log.
  void Warn(const std::string& where, const std::string& what) {
    Log::Warning(file_.Describe() + ": " + where + ": " + what);
  }

  // On failure `out` may be half written: [1, 2, "x"] has already replaced x and y. Transform then
  // records an error, so the altered value never leaves Parse.
  bool Vector3(const json& j, Vec3& out) {
    if (!j.is_array() || j.size() != 3) return false;
    for (size_t i = 0; i < 3; ++i) {
      // A number a float cannot hold would become infinite and spread NaN through the pose.
      if (!j[i].is_number() || !std::isfinite(j[i].get<float>())) return false;
      out[int(i)] = j[i].get<float>();
    }
    return true;
  }

  // Entries that are absent keep the defaults of EntityAsset, so a transform with only a position
  // still has a scale of 1, 1, 1.
  void Transform(const json& j, EntityAsset& e, const std::string& where) {
    if (!j.is_object()) {
      Error(where, std::string("'transform' must be an object, not ") + JsonKindOf(j));
      return;
    }
    for (auto& [key, value] : j.items()) {
      Vec3* target = key == "position" ? &e.position
                     : key == "rotation" ? &e.rotation
                     : key == "scale"    ? &e.scale
                                         : nullptr;
      if (!target) {
        Warn(where, "unknown transform entry '" + Quote(key) + "' is ignored");
        continue;
      }
      if (!Vector3(value, *target))
        Error(where, "transform '" + key + "' must be a list of three finite numbers, not " +
                         std::string(JsonKindOf(value)));
    }
  }

  // Messages name the component by its index until the type has been read, and by type after that.
  // Only a component whose type the registry knows reaches the push at the end, which is what
  // keeps `kind` non-null in a parsed asset.
  void Component(const json& j, EntityAsset& e, size_t index, const std::string& where) {
    std::string at = fmt::format("{}, component #{}", where, index);
    if (!j.is_object()) {
      Error(at, std::string("a component must be an object, not ") + JsonKindOf(j));
      return;
    }
    ComponentAsset c;
    auto type = j.find("type");
    if (type == j.end() || !type->is_string()) {
      Error(at, "a component needs its \"type\" as a text");
      return;
    }
    c.type = type->get<std::string>();
    at = where + ", component " + Quote(c.type);
    c.kind = ComponentRegistry::Find(c.type);
    if (!c.kind) {
      Error(at, "unknown component type '" + Quote(c.type) + "'");
      return;
    }
    for (auto& [key, value] : j.items()) {
      if (key == "type") continue;
      if (key == "enabled") {
        if (value.is_boolean()) c.enabled = value.get<bool>();
        else Error(at, std::string("'enabled' must be true or false, not ") + JsonKindOf(value));
      } else if (key == "fields") {
        // The object is copied, so the asset does not depend on the JSON document, which dies with
        // Parse. Names and values inside it are not checked here.
        if (value.is_object()) c.fields = value;
        else Error(at, std::string("'fields' must be an object, not ") + JsonKindOf(value));
      } else {
        Warn(at, "unknown component entry '" + Quote(key) + "' is ignored (field values go in \"fields\")");
      }
    }
    e.components.push_back(std::move(c));
  }

  // An empty `parentPath` marks a root. Parse decides by the error list and not by this result.
  bool Entity(const json& j, EntityAsset& e, const std::string& parentPath, size_t index) {
    std::string where =
        parentPath.empty() ? fmt::format("root entity #{}", index)
                           : fmt::format("entity '{}', child #{}", Quote(parentPath), index);
    if (!j.is_object()) {
      Error(where, std::string("an entity must be an object, not ") + JsonKindOf(j));
      return false;
    }
    // The name is fetched ahead of the loop because items() visits keys in sorted order:
    // "children" would come before "name", and the children's paths and messages are built from
    // this entity's path.
    auto name = j.find("name");
    if (name == j.end() || !name->is_string()) {
      Error(where, "an entity needs its \"name\" as a text");
      return false;
    }
    e.name = name->get<std::string>();
    e.path = parentPath.empty() ? e.name : parentPath + "/" + e.name;
    where = "entity '" + Quote(e.path) + "'";
    // In a reference '/' separates the steps and ':' starts the component type, so an entity
    // called "A/B" would read as B under A. The file still loads, hence only a warning.
    if (e.name.find_first_of("/:") != std::string::npos)
      Warn(where, "a name with '/' or ':' cannot be named by a reference");
    ++count_;
    bool ok = true;
    for (auto& [key, value] : j.items()) {
      if (key == "name") continue;
      if (key == "tag") {
        if (value.is_string()) e.tag = value.get<std::string>();
        else Error(where, std::string("'tag' must be a text, not ") + JsonKindOf(value)), ok = false;
      } else if (key == "layer") {
        // The range is tested as long long, before narrowing: 4294967296 is refused here, where a
        // plain int could have turned it into 0. A value written as 3.0 is refused too, since JSON
        // stores it as a floating-point number.
        if (value.is_number_integer() && value.get<long long>() >= 0 && value.get<long long>() < 32)
          e.layer = value.get<int>();
        else Error(where, "'layer' must be an integer from 0 to 31"), ok = false;
      } else if (key == "active") {
        if (value.is_boolean()) e.active = value.get<bool>();
        else Error(where, std::string("'active' must be true or false, not ") + JsonKindOf(value)), ok = false;
      } else if (key == "transform") {
        Transform(value, e, where);
      } else if (key == "components") {
        if (!value.is_array()) {
          Error(where, std::string("'components' must be a list, not ") + JsonKindOf(value));
          ok = false;
          continue;
        }
        for (size_t i = 0; i < value.size(); ++i) Component(value[i], e, i, where);
      } else if (key == "children") {
        if (!value.is_array()) {
          Error(where, std::string("'children' must be a list, not ") + JsonKindOf(value));
          ok = false;
          continue;
        }
        // Sized once before the loop, so the reference to each child stays valid while the
        // recursion fills it.
        e.children.resize(value.size());
        // The call stands before `&& ok`, so a bad child does not keep its later siblings from
        // being checked.
        for (size_t i = 0; i < value.size(); ++i)
          ok = Entity(value[i], e.children[i], e.path, i) && ok;
      } else {
        Warn(where, "unknown entity entry '" + Quote(key) + "' is ignored");
      }
    }
    return ok;
  }

  // Counts entities at any depth that have a usable name. Parse reads it only when there are no
  // errors, and then it is the total for the file.
  size_t count_ = 0;

 private:
  // Both references are to objects owned by Parse, which must outlive the parser.
  const EntityFile& file_;
  std::vector<std::string>& errors_;
};

}  // namespace

std::string EntityFile::Describe() const {
  // The location is left out when it would add nothing to the resource path.
  if (file_.empty() || file_ == resourcePath_) return "'" + Quote(resourcePath_) + "'";
  return "'" + Quote(resourcePath_) + "' (" + Quote(file_) + ")";
}

std::shared_ptr<const EntityFile> EntityFile::Parse(const std::string& text,
                                                    const std::string& resourcePath,
                                                    const std::string& file) {
  auto out = std::make_shared<EntityFile>();
  out->resourcePath_ = resourcePath;
  out->file_ = file;
  // Deep nesting is refused before anything walks the tree recursively.
  std::string error;
  std::optional<json> parsed = ParseJson(text, error, kEntityJsonDepth);
  if (!parsed) {
    Log::Error(out->Describe() + ": " + error);
    return nullptr;
  }
  const json& doc = *parsed;
  std::vector<std::string> errors;
  Parser parser(*out, errors);
  // The presence of "entities" selects the list form. An object with both "name" and "entities" is
  // therefore read as a list, and its "name" only draws a warning.
  if (!doc.is_object()) {
    parser.Error("top level", std::string("must be an entity or {\"entities\": [...]}, not ") +
                                  JsonKindOf(doc));
  } else if (auto list = doc.find("entities"); list != doc.end()) {
    if (!list->is_array()) {
      parser.Error("top level", std::string("'entities' must be a list, not ") + JsonKindOf(*list));
    } else {
      // An empty list is accepted and gives a file without roots.
      out->roots_.resize(list->size());
      for (size_t i = 0; i < list->size(); ++i) parser.Entity((*list)[i], out->roots_[i], "", i);
    }
    for (auto& [key, value] : doc.items())
      if (key != "entities") parser.Warn("top level", "unknown entry '" + key + "' is ignored");
  } else {
    // Without "entities" the document itself is the single root.
    out->roots_.resize(1);
    parser.Entity(doc, out->roots_[0], "", 0);
  }
  if (!errors.empty()) {
    for (auto& e : errors) Log::Error(e);
    return nullptr;
  }
  out->entityCount_ = parser.count_;
  return out;
}

}  // namespace km
