#pragma once
#include <functional>

#include "app/options.h"
#include "engine/core/log.h"

namespace km::app {

// Boots the engine and the game with these options and runs until the end; returns the
// process exit code (0 fine, 1 a failed scenario, 2 bad set-up).
int Run(const Options& options);

// The least level of log line the console shows for these options.
LogLevel ConsoleLevel(const Options& options);

// True once SIGINT or SIGTERM arrived (loops end at the next frame).
bool Interrupted();

struct BootContext;
// Plays the --script file with `frame` as one frame: 0 passed, 1 failed or interrupted,
// 2 unreadable.
int PlayScript(BootContext& ctx, const std::function<void()>& frame);

}  // namespace km::app
