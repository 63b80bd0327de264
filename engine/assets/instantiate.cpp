// Loading entity files by path (with the cache) and building entities from them.
#include <map>

#include "engine/assets/entity_asset.h"
#include "engine/assets/field_io.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/core/log_quote.h"

namespace km {

namespace {

// Parsed files are kept per engine: a new engine (a new run, a test) reads the files afresh.
struct AssetCache : Service {
  std::map<std::string, std::shared_ptr<const EntityFile>> files;
};
// The current engine's cache; none without an engine (tools parse without caching).
std::map<std::string, std::shared_ptr<const EntityFile>>* Cache() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? &engine->Service<AssetCache>().files : nullptr;
}

Entity* Build(const EntityAsset& node, Entity* parent, bool worldPose, Engine& engine,
              ReadContext& ctx) {
  Entity* e = engine.CreateEntity(node.name, parent);
  e->SetTag(node.tag);
  e->SetLayer(node.layer);
  Transform& t = e->transform();
  if (worldPose && parent) {
    t.SetPosition(node.position);
    t.SetRotation(Quat::Euler(node.rotation));
    Vec3 ps = parent->transform().LossyScale();
    auto d = [](float a, float b) { return b == 0.0f ? a : a / b; };
    t.SetLocalScale({d(node.scale.x, ps.x), d(node.scale.y, ps.y), d(node.scale.z, ps.z)});
  } else {
    t.SetLocalPosition(node.position);
    t.SetLocalRotation(Quat::Euler(node.rotation));
    t.SetLocalScale(node.scale);
  }
  if (!node.active) e->SetActive(false);
  for (const ComponentAsset& ca : node.components) {
    std::shared_ptr<Component> c = ca.kind->make();
    Component* raw = e->Attach(std::move(c), false);  // hooks wait for Awaken
    if (!ca.enabled) raw->SetEnabled(false);
    FieldReader reader(ca.fields, node.path, ca.type, ctx);
    raw->VisitFields(reader);
    reader.Finish();
  }
  for (const EntityAsset& child : node.children) Build(child, e, false, engine, ctx);
  return e;
}

}  // namespace

std::shared_ptr<const EntityFile> Resources::Parse(const std::string& text,
                                                   const std::string& name) {
  return EntityFile::Parse(text, name, "");
}

std::shared_ptr<const EntityFile> Resources::Load(const std::string& path) {
  auto* cache = Cache();
  if (cache)
    if (auto it = cache->find(path); it != cache->end()) return it->second;
  std::optional<std::string> file = FindFile(path, {".json"});
  if (!file) {
    Log::Error("asset '" + Quote(path) + "' not found: no " + Quote(path) +
               ".json under the asset folders");
    return nullptr;
  }
  std::string text, error;
  if (!ReadWholeFile(*file, kMaxAssetFileBytes, text, error)) {
    Log::Error("asset '" + Quote(path) + "' (" + Quote(*file) + ") " + error);
    return nullptr;
  }
  auto asset = EntityFile::Parse(text, path, *file);
  // Malformed files are not cached: a fixed file loads on the next try.
  if (asset && cache) (*cache)[path] = asset;
  return asset;
}

void Resources::ClearCache() {
  if (auto* cache = Cache()) cache->clear();
}

std::vector<Entity*> Resources::InstantiateAll(const EntityFile& asset, Entity* parent,
                                               bool keepWorldPose) {
  Engine& engine = parent ? parent->engine() : Engine::Current();
  if (parent && parent->IsDestroyed())
    Log::Warning(asset.Describe() + ": instantiated under '" + parent->Path() +
                 "', which is being destroyed");
  ReadContext ctx;
  ctx.asset = asset.Describe();
  std::vector<Entity*> roots;
  roots.reserve(asset.Roots().size());
  for (const EntityAsset& node : asset.Roots())
    roots.push_back(Build(node, parent, keepWorldPose, engine, ctx));
  if (ctx.errors.empty()) ResolveRefs(ctx, roots);
  if (!ctx.errors.empty()) {
    for (const std::string& e : ctx.errors) Log::Error(e);
    Log::Error(asset.Describe() + ": not instantiated");
    // No hook of these components has run, so they go without a trace.
    for (Entity* r : roots) DestroyImmediate(r);
    return {};
  }
  for (Entity* r : roots) engine.Awaken(r);
  return roots;
}

Entity* Resources::Instantiate(const EntityFile& asset, Entity* parent, bool keepWorldPose) {
  if (asset.Roots().size() != 1) {
    Log::Error(asset.Describe() + ": has " + std::to_string(asset.Roots().size()) +
               " root entities; Instantiate needs exactly one");
    return nullptr;
  }
  std::vector<Entity*> roots = InstantiateAll(asset, parent, keepWorldPose);
  return roots.empty() ? nullptr : roots.front();
}

Entity* Resources::Instantiate(const std::string& path, Entity* parent, bool keepWorldPose) {
  std::shared_ptr<const EntityFile> asset = Load(path);
  if (!asset) return nullptr;
  return Instantiate(*asset, parent, keepWorldPose);
}

}  // namespace km
