/*
 * Picks a thread count from the process's CPU affinity and passes it on through the environment,
 * leaving an existing setting alone.
 */
#include "engine/render/raster_threads.h"

#include <sched.h>

#include <cstdlib>
#include <string>

#include "engine/core/log.h"

namespace km {

// 2 cores give 4 threads and 4 give 8; 1 or 5 give 0.
int SoftwareRasterThreads(int cores) { return cores >= 2 && cores <= 4 ? 2 * cores : 0; }

void ChooseSoftwareRasterThreads() {
  if (std::getenv("LP_NUM_THREADS")) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return;
  const int cores = CPU_COUNT(&set);
  const int threads = SoftwareRasterThreads(cores);
  if (threads <= 0) return;
  setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);
  Log::Info("drawing: " + std::to_string(threads) + " rasterizer threads for a software driver on " +
            std::to_string(cores) + " cores (LP_NUM_THREADS)");
}

}  // namespace km
