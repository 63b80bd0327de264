/*
 * Turns live entities back into entity-file JSON, or into readable text for the log. Node and
 * DumpNode each walk the tree recursively and let the components report their fields through a
 * FieldWriter. The JSON form leaves out values equal to the defaults in EntityAsset and
 * ComponentAsset, so both sides must agree on them. The callers differ in how they name
 * references: Resources::Write counts paths from the written root, while the dump uses full paths.
 */
#include "engine/assets/entity_writer.h"

#include <fmt/format.h>

#include "engine/assets/field_io.h"
#include "engine/assets/registry.h"
#include "engine/assets/resources.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"

namespace km {

namespace {

using nlohmann::json;

// Going through the shortest decimal text keeps 0.1f as 0.1, where a direct conversion to double
// would write 0.10000000149011612. The test for zero also turns -0 into 0.
json Vec(Vec3 v) {
  json out = json::array();
  for (float f : {v.x, v.y, v.z}) out.push_back(f == 0 ? 0.0 : std::stod(fmt::format("{}", f)));
  return out;
}

json Node(const Entity& e, const std::function<std::string(const Entity*)>& pathOf,
          bool warnUnregistered) {
  json out = json::object();
  out["name"] = e.Name();
  if (e.Tag() != "Untagged") out["tag"] = e.Tag();
  if (e.Layer() != 0) out["layer"] = e.Layer();
  if (!e.ActiveSelf()) out["active"] = false;
  const Transform& t = e.transform();
  json tr = json::object();
  if (t.LocalPosition() != Vec3::Zero()) tr["position"] = Vec(t.LocalPosition());
  if (!(t.LocalRotation() == Quat::Identity())) tr["rotation"] = EulerDegrees(t.LocalRotation());
  if (t.LocalScale() != Vec3::One()) tr["scale"] = Vec(t.LocalScale());
  if (!tr.empty()) out["transform"] = std::move(tr);
  json comps = json::array();
  for (const auto& c : e.Components()) {
    // Destroyed components can still be in the list, and writing them would bring them back on the
    // next load.
    if (c->IsDestroyed()) continue;
    // The component is written all the same, but Parser rejects a type the registry does not know,
    // and with it the whole file.
    if (warnUnregistered && !ComponentRegistry::Find(c->TypeName()))
      Log::Warning("entity '" + e.Path() + "': component type " + c->TypeName() +
                   " is not registered; it cannot be read back");
    json cj = json::object();
    cj["type"] = c->TypeName();
    if (!c->Enabled()) cj["enabled"] = false;
    FieldWriter writer(pathOf, "entity '" + e.Path() + "', component " + c->TypeName());
    c->VisitFields(writer);
    if (!writer.Result().empty()) cj["fields"] = std::move(writer.Result());
    comps.push_back(std::move(cj));
  }
  if (!comps.empty()) out["components"] = std::move(comps);
  json children = json::array();
  for (const auto& ch : e.Children())
    if (!ch->IsDestroyed()) children.push_back(Node(*ch, pathOf, warnUnregistered));
  if (!children.empty()) out["children"] = std::move(children);
  return out;
}

// Unlike Node, this prints default values and does not skip destroyed components or children.
void DumpNode(const Entity& e, int depth, std::string& out) {
  std::string pad(size_t(depth) * 2, ' ');
  const Transform& t = e.transform();
  // The "(parent inactive)" note marks an entity whose own flag is on but which an ancestor
  // switches off.
  out += fmt::format("{}{}  tag={} layer={} {}{}\n", pad, e.Name(), e.Tag(), e.Layer(),
                     e.ActiveSelf() ? "active" : "inactive",
                     e.ActiveSelf() && !e.ActiveInHierarchy() ? " (parent inactive)" : "");
  out += fmt::format("{}  position={} rotation={} scale={}\n", pad, Vec(t.LocalPosition()).dump(),
                     EulerDegrees(t.LocalRotation()).dump(), Vec(t.LocalScale()).dump());
  auto pathOf = [](const Entity* x) { return x->Path(); };
  for (const auto& c : e.Components()) {
    out += fmt::format("{}  + {}{}\n", pad, c->TypeName(), c->Enabled() ? "" : " (disabled)");
    FieldWriter writer(pathOf, "");
    c->VisitFields(writer);
    for (auto& [name, value] : writer.Result().items())
      out += fmt::format("{}      {} = {}\n", pad, name, value.dump());
  }
  for (const auto& ch : e.Children()) DumpNode(*ch, depth + 1, out);
}

}  // namespace

json EntityToJson(const Entity& root, const std::function<std::string(const Entity*)>& pathOf) {
  return Node(root, pathOf, true);
}

std::string DumpEntity(const Entity& root) {
  std::string out;
  DumpNode(root, 0, out);
  return out;
}

std::string Resources::Write(const Entity& root) {
  // Paths start at the written root, as they do in the file.
  auto pathOf = [&root](const Entity* target) -> std::string {
    // Built from the target upward: for Ok under Buttons under the root Panel it grows from "Ok"
    // to "Buttons/Ok" to "Panel/Buttons/Ok". The root test follows the prepending, so the root's
    // own name is part of the path.
    std::string path;
    for (const Entity* e = target; e; e = e->Parent()) {
      path = path.empty() ? e->Name() : e->Name() + "/" + path;
      if (e == &root) return path;
    }
    // The target is null or lies outside the written tree, so the file has no path for it and the
    // reference becomes null.
    return "";
  };
  return EntityToJson(root, pathOf).dump(2);
}

}  // namespace km
