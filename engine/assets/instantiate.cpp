// Loading entity files by path (with the cache) and building entities from them.
#include <algorithm>
#include <map>
#include <set>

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
  std::map<std::string, std::string> cycles;  // see SelfInstantiation
};
// The current engine's cache; none without an engine (tools parse without caching).
std::map<std::string, std::shared_ptr<const EntityFile>>* Cache() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? &engine->Service<AssetCache>().files : nullptr;
}

// Per resource path: empty when instantiating it ends, else the chain of files through
// which it instantiates itself again ("Templates/Bike -> Templates/Dust -> Templates/Bike").
// Kept with the engine's parsed files (and cleared with them); without an engine, a
// scratch map.
std::map<std::string, std::string>& CycleCache() {
  Engine* engine = Engine::CurrentOrNull();
  static std::map<std::string, std::string> scratch;
  if (!engine) return scratch.clear(), scratch;
  return engine->Service<AssetCache>().cycles;
}

// The entity files a file names in its components' fields (a template to instantiate, as a
// wheel-dust or crash template is): the strings that are the resource path of one.
void CollectNamedFiles(const nlohmann::json& j, std::vector<std::string>& out) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    // Only what can be a resource path is looked up (FindFile logs paths that leave the
    // asset folders).
    if (s.empty() || s.size() > 256 || s[0] == '/' || s[0] == '\\' ||
        s.find('/') == std::string::npos || s.find("..") != std::string::npos)
      return;
    if (std::find(out.begin(), out.end(), s) == out.end() && Resources::FindFile(s, {".json"}))
      out.push_back(s);
  } else if (j.is_structured()) {
    for (const auto& item : j) CollectNamedFiles(item, out);
  }
}
void CollectNamedFiles(const EntityAsset& e, std::vector<std::string>& out) {
  for (const ComponentAsset& c : e.components) CollectNamedFiles(c.fields, out);
  for (const EntityAsset& child : e.children) CollectNamedFiles(child, out);
}

constexpr size_t kMaxTemplateChain = 16;

// Depth-first through the files `path` names; true (with `chain` from the start) when
// `start` is met again or the chain grows past kMaxTemplateChain.
bool ReachesAgain(const std::string& start, const std::string& path,
                  std::vector<std::string>& chain, std::set<std::string>& done) {
  chain.push_back(path);
  if (chain.size() > kMaxTemplateChain) return true;
  std::shared_ptr<const EntityFile> file = Resources::Load(path);
  if (file) {
    std::vector<std::string> named;
    for (const EntityAsset& root : file->Roots()) CollectNamedFiles(root, named);
    for (const std::string& next : named) {
      // Back to the start, or to any file on the way: a loop that never ends.
      if (next == start || std::find(chain.begin(), chain.end(), next) != chain.end()) {
        chain.push_back(next);
        return true;
      }
      if (done.count(next)) continue;
      if (ReachesAgain(start, next, chain, done)) return true;
      done.insert(next);
    }
  }
  chain.pop_back();
  return false;
}

// Empty when `path` can be instantiated without instantiating itself again.
const std::string& SelfInstantiation(const std::string& path) {
  auto& cache = CycleCache();
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  std::vector<std::string> chain;
  std::set<std::string> done;
  std::string found;
  if (ReachesAgain(path, path, chain, done)) {
    for (const std::string& p : chain) found += (found.empty() ? "" : " -> ") + Quote(p);
    if (chain.size() > kMaxTemplateChain) found += " -> ... (more than " + std::to_string(kMaxTemplateChain) + " files deep)";
  }
  return cache[path] = found;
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
  CycleCache().clear();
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
  // A template that names itself (directly or through others) would make copies of itself
  // for ever within one frame.
  if (const std::string& cycle = SelfInstantiation(path); !cycle.empty()) {
    Log::Error(asset->Describe() + ": refused, it instantiates itself again: " + cycle);
    return nullptr;
  }
  return Instantiate(*asset, parent, keepWorldPose);
}

}  // namespace km
