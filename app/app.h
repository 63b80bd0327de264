#pragma once
#include "app/options.h"

namespace km::app {

// Boots the engine and the game with these options and runs until the end; returns the
// process exit code (0 fine, 1 a failed scenario, 2 bad set-up).
int Run(const Options& options);

// True once SIGINT or SIGTERM arrived (loops end at the next frame).
bool Interrupted();

}  // namespace km::app
