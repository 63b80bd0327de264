#pragma once
// Window mode: the SDL2 window with OpenGL drawing, desktop input and the frame loop.
#include "app/boot.h"

namespace km::app {

// Opens the window (or the offscreen surface) and attaches drawing and input to the
// engine. False with ctx.exitCode 2 and a message on stderr when there is no display.
bool OpenWindow(BootContext& ctx);
// Runs frames until quit; returns the exit code.
int RunWindow(BootContext& ctx);
void CloseWindow(BootContext& ctx);

// Prefs keys of the remembered window.
inline constexpr const char* kPrefWindowWidth = "WindowWidth";
inline constexpr const char* kPrefWindowHeight = "WindowHeight";
inline constexpr const char* kPrefWindowFullscreen = "WindowFullscreen";

}  // namespace km::app
