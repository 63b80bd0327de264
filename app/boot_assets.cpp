// Start-up of the asset layer: where the data is, the build list and the scene builder, then
// the first scene.
#include <cstdlib>

#include "app/asset_roots.h"
#include "app/boot.h"
#include "engine/assets/resources.h"
#include "engine/assets/scenes.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace km::app {
namespace {

const BootStep kAssetRoots{25, "asset folders", [](BootContext& ctx) {
                             AssetRootsFound found = FindAssetRoots(
                                 ctx.options.assetDir, std::getenv("KESTREL_MOTO_ASSETS"), ProgramPath());
                             for (const auto& w : found.warnings) Log::Error(w);
                             if (found.roots.empty()) {
                               Log::Error(found.error);
                               ctx.exitCode = 2;
                               return false;
                             }
                             Resources::SetRoots(found.roots);
                             std::string list;
                             for (const auto& r : found.roots) list += (list.empty() ? "'" : ", '") + r + "'";
                             Log::Info("assets: from " + list + " (" + found.from + ")");
                             return true;
                           }};

const BootStep kAssets{30, "assets and build list", [](BootContext& ctx) {
                         ctx.engine.SetBuildList(LoadBuildList());
                         InstallSceneBuilder(ctx.engine);
                         return true;
                       }};

// A missing or broken first scene is logged; the program runs on with an empty scene.
const BootStep kFirstScene{90, "the first scene", [](BootContext& ctx) {
                             if (ctx.engine.BuildList().empty()) {
                               Log::Error("no scene at build position 0; starting with an empty scene");
                               return true;
                             }
                             if (!ctx.options.scene.empty()) {
                               // Asked for by name: a name not in the build is bad set-up.
                               if (!ctx.engine.LoadScene(ctx.options.scene)) {
                                 ctx.exitCode = 2;
                                 return false;
                               }
                             } else if (!ctx.engine.LoadScene(0)) {
                               return true;
                             }
                             ctx.engine.ApplyPendingSceneLoad();
                             return true;
                           }};

}  // namespace
}  // namespace km::app
