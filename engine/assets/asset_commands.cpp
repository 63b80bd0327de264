// Scenario commands of the asset layer (documented in docs/automation.md).
#include "engine/assets/entity_writer.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/scenario.h"

namespace km {
namespace {

// Callers use the result unchecked, and dump-entity dereferences it at once, so this relies on
// Fail not returning when the lookup finds nothing.
Entity* FindOrFail(ScenarioContext& ctx, const std::string& path, const char* command) {
  Entity* e = ctx.engine().Find(path, true);
  if (!e) ScenarioContext::Fail(std::string(command) + ": no entity '" + path + "'");
  return e;
}

ScenarioRegistrar dumpEntity{
    "dump-entity", "dump-entity PATH (the entity, its children and their field values, to the log)",
    [](ScenarioContext& ctx, const std::vector<std::string>& a) {
      ScenarioContext::Arity(a, 1, 1, "dump-entity PATH");
      Entity* e = FindOrFail(ctx, a[0], "dump-entity");
      Log::Info("entity '" + e->Path() + "':\n" + DumpEntity(*e));
    }};

ScenarioRegistrar instantiate{
    "instantiate", "instantiate RESOURCE [PARENT] (builds an entity file, under PARENT if given)",
    [](ScenarioContext& ctx, const std::vector<std::string>& a) {
      ScenarioContext::Arity(a, 1, 2, "instantiate RESOURCE [PARENT]");
      // A null parent stands only for an omitted PARENT. One that was given but names nothing ends
      // in FindOrFail, so a mistyped path does not quietly build the entity without a parent.
      Entity* parent = a.size() > 1 ? FindOrFail(ctx, a[1], "instantiate") : nullptr;
      if (!Resources::Instantiate(a[0], parent))
        ScenarioContext::Fail("instantiate: '" + a[0] + "' could not be instantiated (see the log)");
    }};

}  // namespace
}  // namespace km
