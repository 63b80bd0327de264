// Scenario commands that read and write any registered field of a component, through the
// same field visitors that load and dump entity files: `expect-field` and `set-field`.
// See docs/automation.md.
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/assets/field_io.h"
#include "engine/core/engine.h"
#include "engine/core/scenario.h"

namespace km {

Entity* FindEntityByPath(Engine& engine, std::string_view path);  // engine/ui/ui_scenario.cpp

namespace {

using nlohmann::json;

// The entity at PATH (from a root of the scene, inactive ones too) and its first component
// of the type named.
Component& FindComponent(ScenarioContext& ctx, const std::string& path, const std::string& type,
                         const char* command) {
  Entity* e = FindEntityByPath(ctx.engine(), path);
  if (!e) e = ctx.engine().Find(path, true);
  if (!e) ScenarioContext::Fail(fmt::format("{}: no entity at '{}'", command, path));
  for (const auto& c : e->Components())
    if (c && c->TypeName() == type) return *c;
  std::string have;
  for (const auto& c : e->Components()) have += std::string(have.empty() ? "" : ", ") + c->TypeName();
  ScenarioContext::Fail(fmt::format("{}: '{}' has no component {} (it has {})", command, path, type,
                                    have.empty() ? "none" : have));
}

// Every field of the component as JSON, the way entity files write them.
json Fields(Component& c) {
  FieldWriter writer([](const Entity* x) { return x ? x->Path() : std::string(); }, "");
  c.VisitFields(writer);
  return writer.Result();
}

const json& FieldOf(const json& fields, const std::string& path, const std::string& type,
                    const std::string& name, const char* command) {
  auto it = fields.find(name);
  if (it == fields.end()) {
    std::string names;
    for (auto& [k, v] : fields.items()) names += (names.empty() ? "" : ", ") + k;
    ScenarioContext::Fail(fmt::format("{}: {} on '{}' has no field '{}' (its fields: {})", command,
                                      type, path, name, names));
  }
  return *it;
}

// A value as the script wrote it: JSON when it reads as JSON (numbers, true, false, null,
// lists, quoted texts), otherwise the plain text.
json ParseValue(const std::string& text) {
  json j = json::parse(text, nullptr, false);
  return j.is_discarded() ? json(text) : j;
}

bool Matches(const json& seen, const json& want, double tolerance) {
  if (seen.is_number() && want.is_number())
    return std::fabs(seen.get<double>() - want.get<double>()) <= tolerance;
  if (seen.is_array() && want.is_array()) {
    if (seen.size() != want.size()) return false;
    for (size_t i = 0; i < seen.size(); ++i)
      if (!Matches(seen[i], want[i], tolerance)) return false;
    return true;
  }
  if (seen.is_null() && want.is_string()) return want.get<std::string>().empty();
  return seen == want;
}

ScenarioRegistrar expectField{
    "expect-field",
    "expect-field PATH COMPONENT FIELD VALUE [TOLERANCE] (a registered field of a component)",
    [](ScenarioContext& ctx, const std::vector<std::string>& a) {
      ScenarioContext::Arity(a, 4, 5, "expect-field PATH COMPONENT FIELD VALUE [TOLERANCE]");
      double tolerance = a.size() > 4 ? ScenarioContext::Number(a[4], "tolerance") : 0;
      if (tolerance < 0) ScenarioContext::Fail("expect-field: the tolerance must not be negative");
      Component& c = FindComponent(ctx, a[0], a[1], "expect-field");
      const json fields = Fields(c);
      const json& seen = FieldOf(fields, a[0], a[1], a[2], "expect-field");
      const json want = ParseValue(a[3]);
      if (!Matches(seen, want, tolerance))
        ScenarioContext::Fail(fmt::format("expected {}.{} on '{}' to be {}{}, saw {}", a[1], a[2], a[0],
                                          want.dump(),
                                          tolerance > 0 ? fmt::format(" (within {})", tolerance) : "",
                                          seen.dump()));
    }};

// Sets references to entities or components by their path in the scene ("Path" or
// "Path:Type").
void ResolveRefs(ScenarioContext& ctx, ReadContext& read) {
  for (PendingRef& r : read.refs) {
    std::string path = *r.path;
    std::string type;
    if (size_t colon = path.find(':'); colon != std::string::npos) {
      type = path.substr(colon + 1);
      path = path.substr(0, colon);
      if (size_t hash = type.find('#'); hash != std::string::npos) type = type.substr(0, hash);
    }
    Entity* e = FindEntityByPath(ctx.engine(), path);
    if (!e) ScenarioContext::Fail(fmt::format("set-field: no entity at '{}'", path));
    if (!r.want) {
      if (!r.setEntity(e)) ScenarioContext::Fail(fmt::format("set-field: '{}' does not fit", path));
      continue;
    }
    bool set = false;
    for (const auto& c : e->Components())
      if (c && (type.empty() || c->TypeName() == type) && r.setComponent(size_t(std::max(r.item, 0)), c.get())) {
        set = true;
        break;
      }
    if (!set) ScenarioContext::Fail(fmt::format("set-field: '{}' has no component that fits the field", *r.path));
  }
}

ScenarioRegistrar setField{
    "set-field", "set-field PATH COMPONENT FIELD VALUE (writes a registered field of a component)",
    [](ScenarioContext& ctx, const std::vector<std::string>& a) {
      ScenarioContext::Arity(a, 4, 4, "set-field PATH COMPONENT FIELD VALUE");
      Component& c = FindComponent(ctx, a[0], a[1], "set-field");
      FieldOf(Fields(c), a[0], a[1], a[2], "set-field");  // fails for a field it does not have
      json input = json::object();
      input[a[2]] = ParseValue(a[3]);
      ReadContext read;
      read.asset = "set-field";
      const std::string path = a[0], type = a[1];
      FieldReader reader(input, path, type, read);
      c.VisitFields(reader);
      if (!read.errors.empty()) ScenarioContext::Fail("set-field: " + read.errors.front());
      ResolveRefs(ctx, read);
    }};

}  // namespace
}  // namespace km
