// Start-up of the analytics client: its lines go to the data folder.
#include "app/boot.h"
#include "engine/core/engine.h"
#include "game/analytics/analytics_client.h"

namespace km::app {
namespace {

const BootStep kAnalytics{26, "analytics", [](BootContext& ctx) {
                            game::AnalyticsClient::Of(ctx.engine)
                                .SetFile(ctx.dataDir + "/analytics.jsonl");
                            return true;
                          }};

}  // namespace
}  // namespace km::app
