#include "app/window_run.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/app.h"
#include "app/focus_pause.h"
#include "app/frame_readout.h"
#include "app/settings.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenario.h"
#include "engine/input/input.h"
#include "engine/input/sdl_input.h"
#include "engine/render/gl_backend.h"
#include "engine/render/gl_program_cache.h"
#include "engine/render/gl_context.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_drawer.h"
#include "engine/store/prefs.h"
#include "engine/ui/ui_system.h"

namespace km::app {

namespace {

struct WindowState {
  std::unique_ptr<GlWindow> window;
  std::unique_ptr<SdlInput> input;
  bool minimised = false;
  bool focused = true;
  double savedTimeScale = 1;
  bool pausedByFocus = false;
  Uint64 lastCounter = 0;
  bool sizeFromOptions = false;  // --size: this run's, not the player's to remember
  FrameReadout readout;
  int overlayDrawer = 0;
};
WindowState gWin;
// Near enough to the launch: static initialisers run before main.
const auto gLaunch = std::chrono::steady_clock::now();

void ApplySize(Engine& engine) {
  int w = 0, h = 0;
  gWin.window->DrawableSize(w, h);
  engine.Service<Renderer>().SetScreenSize(w, h);
  engine.Service<UiSystem>().SetScreenSize(w, h);
  gWin.input->SetWindowSize(w, h);
}

void RememberSize() {
  if (gWin.window->Offscreen() || gWin.sizeFromOptions) return;
  Prefs::SetInt(kPrefWindowFullscreen, gWin.window->Fullscreen() ? 1 : 0);
  if (gWin.window->Fullscreen()) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(gWin.window->Sdl(), &w, &h);
  if (w > 0 && h > 0) {
    Prefs::SetInt(kPrefWindowWidth, w);
    Prefs::SetInt(kPrefWindowHeight, h);
  }
}

void FocusChanged(Engine& engine, bool focused) {
  if (focused == gWin.focused) return;
  gWin.focused = focused;
  TimeState& t = engine.time();
  if (!focused) {
    // Held keys would otherwise stay held while another program has the keyboard.
    engine.Service<InputService>().QueueReleaseAll();
    // A ride in progress gets its pause dialog, so the player comes back to it paused.
    bool ride = AskRidePause(engine);
    gWin.savedTimeScale = t.timeScale;
    gWin.pausedByFocus = true;
    t.timeScale = 0;
    Log::Info(ride ? "window: focus lost, ride paused" : "window: focus lost, game paused");
  } else if (gWin.pausedByFocus) {
    gWin.pausedByFocus = false;
    if (RidePauseOpen()) {
      // The dialog holds the time now; its resume button gives it back.
      Log::Info("window: focus back, the ride waits in its pause dialog");
      return;
    }
    // The game may have changed the scale meanwhile (a pause dialog); only undo our own.
    if (t.timeScale == 0) t.timeScale = gWin.savedTimeScale;
    Log::Info("window: focus back, game resumed");
  }
}

void PumpEvents(Engine& engine) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        engine.RequestQuit(0);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            ApplySize(engine);
            RememberSize();
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            gWin.minimised = true;
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_SHOWN:
            gWin.minimised = false;
            ApplySize(engine);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            FocusChanged(engine, false);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            FocusChanged(engine, true);
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
        if (!e.key.repeat && (e.key.keysym.sym == SDLK_F11 ||
                              (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
          gWin.window->SetFullscreen(!gWin.window->Fullscreen());
          ApplySize(engine);
          RememberSize();
          break;  // the toggle is the window's, not the game's
        }
        gWin.input->Handle(e);
        break;
      default:
        gWin.input->Handle(e);
        break;
    }
  }
}

// One frame in the window: events, the engine frame (drawing included), the swap. Offscreen
// frames last the fixed frame time, like headless ones, so pictures repeat exactly.
void WindowFrame(BootContext& ctx) {
  Engine& engine = ctx.engine;
  PumpEvents(engine);
  Renderer& r = engine.Service<Renderer>();
  r.SetDrawing(!gWin.minimised);
  double dt = ctx.options.frameTime;
  Uint64 now = SDL_GetPerformanceCounter();
  if (!gWin.window->Offscreen()) {
    dt = double(now - gWin.lastCounter) / double(SDL_GetPerformanceFrequency());
  }
  double real = double(now - gWin.lastCounter) / double(SDL_GetPerformanceFrequency());
  gWin.lastCounter = now;
  engine.Frame(dt);
  // F3 shows or hides the frame-rate read-out (a key of the window, like F11, but read
  // through the input service so scripts can press it too).
  if (engine.Service<InputService>().GetKeyDown(Key::F3)) gWin.readout.Toggle();
  // Offscreen runs count their fixed frame time here too, so their pictures and tests
  // repeat; a window counts real time.
  gWin.readout.AddFrame(gWin.window->Offscreen() ? dt : real, r.LastFrame());
  bool swapped = false;
  if (!gWin.minimised) {
    gWin.window->Swap();
    swapped = true;
  }
  // Without vsync (or with nothing shown) hold frames to 60 per second.
  if (!gWin.window->Offscreen() && (!gWin.window->VsyncOn() || !swapped)) {
    double spent = double(SDL_GetPerformanceCounter() - now) / double(SDL_GetPerformanceFrequency());
    double wait = 1.0 / 60.0 - spent;
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  }
}


// `window-focus lost|back`: what the window manager does when the player switches away.
ScenarioRegistrar windowFocus{
    "window-focus", "window-focus lost|back (the window loses or gets back the focus; one frame)",
    [](ScenarioContext& ctx, const std::vector<std::string>& args) {
      if (args.size() != 1 || (args[0] != "lost" && args[0] != "back"))
        ScenarioContext::Fail("usage: window-focus lost|back");
      if (!gWin.window) ScenarioContext::Fail("needs a window (not --headless)");
      FocusChanged(ctx.engine(), args[0] == "back");
      ctx.RunFrame();
    }};

// The window's icon in the taskbar and the window list: the menu entry's, from the pictures.
void SetWindowIcon(SDL_Window* window) {
  auto file = Resources::FindFile("Pictures/AppIcon", {".png"});
  if (!file) {
    Log::Warning("window: no Pictures/AppIcon.png; the window keeps the desktop's default icon");
    return;
  }
  if (SDL_Surface* icon = IMG_Load(file->c_str())) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  } else {
    Log::Error("window: the icon '" + *file + "' cannot be read: " + IMG_GetError());
  }
}

}  // namespace

bool OpenWindow(BootContext& ctx) {
  GlWindowOptions o;
  o.offscreen = ctx.options.offscreen;
  o.width = std::clamp(Prefs::GetInt(kPrefWindowWidth, 1280), 320, 7680);
  o.height = std::clamp(Prefs::GetInt(kPrefWindowHeight, 720), 240, 4320);
  o.fullscreen = Prefs::GetInt(kPrefWindowFullscreen, 0) != 0;
  DesktopSettings settings = LoadDesktopSettings(true);
  o.vsync = settings.vsync;
  // Offscreen pictures are the tests' and the screenshots': they stay as they always were.
  o.samples = ctx.options.offscreen ? 0 : settings.antiAliasing;
  if (ctx.options.offscreen || !ctx.options.screenshot.empty()) {
    // Pictures are always 1280 x 720, whatever size the player left the window at.
    if (ctx.options.offscreen) o.width = 1280, o.height = 720, o.fullscreen = false;
  }
  if (ctx.options.width > 0) o.width = ctx.options.width, o.height = ctx.options.height, o.fullscreen = false;
  std::string error;
  bool noDisplay = false;
  gWin = WindowState{};
  gWin.sizeFromOptions = ctx.options.width > 0;
  gWin.window = GlWindow::Open(o, error, &noDisplay);
  if (!gWin.window) {
    if (noDisplay)
      std::fprintf(stderr,
                   "kestrel-moto: %s.\n  Run with --headless (no window), with --offscreen "
                   "(draw without a display), or under X: xvfb-run -a kestrel-moto\n",
                   error.c_str());
    else
      std::fprintf(stderr, "kestrel-moto: %s\n", error.c_str());
    Log::Error("window: " + error);
    ctx.exitCode = 2;
    return false;
  }
  SetWindowIcon(gWin.window->Sdl());
  // Linked programs kept from earlier runs: no GLSL compiled once they are (see
  // gl_program_cache.h).
  gl::UseProgramCache(ctx.dataDir.empty() ? "" : ctx.dataDir + "/cache/programs");
  auto backend = GlRenderBackend::Create(error);
  if (!backend) {
    std::fprintf(stderr, "kestrel-moto: drawing cannot start: %s\n", error.c_str());
    Log::Error("drawing: " + error);
    gWin.window.reset();
    ctx.exitCode = 2;
    return false;
  }
  Log::Info(std::string("window: ") + (gWin.window->Offscreen() ? "offscreen" : "on screen") +
            ", video driver " + gWin.window->VideoDriver() + ", " +
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)) +
            (gWin.window->VsyncOn() ? ", vsync" : ", 60 fps cap") +
            (gWin.window->Samples() > 0       ? fmt::format(", {}x anti-aliasing", gWin.window->Samples())
             : gWin.window->SamplesDeclined() > 0 ? fmt::format(", {}x anti-aliasing declined on a software rasterizer",
                                                                gWin.window->SamplesDeclined())
                                                  : std::string(", no anti-aliasing")));
  Renderer& r = ctx.engine.Service<Renderer>();
  r.Attach(ctx.engine, std::move(backend));
  DrawOptions drawing;
  drawing.renderScale = settings.renderScale;
  drawing.shadowMapSize = settings.shadowMapSize;
  r.SetDrawOptions(drawing);
  Log::Info(fmt::format("drawing: 3D view {}, shadow map {}",
                        settings.renderScale > 0 ? fmt::format("at {:g} of the window", settings.renderScale)
                                                 : std::string("at a scale the game chooses"),
                        settings.shadowMapSize > 0 ? fmt::format("{} texels", settings.shadowMapSize)
                                                   : std::string("sized by the driver")));
  gWin.input = std::make_unique<SdlInput>(ctx.engine.Service<InputService>());
  InstallUiDrawing(ctx.engine);
  // Above the UI and the SDK stand-in's dialog: the "paused" mark and the read-out.
  gWin.readout.SetShown(ctx.options.showFps);
  gWin.overlayDrawer = r.AddCanvasDrawer(200, [&r](CanvasDrawList& list) {
    if (gWin.pausedByFocus) DrawPausedMark(list, r.ScreenWidth(), r.ScreenHeight());
    gWin.readout.Draw(list, r.ScreenWidth(), r.ScreenHeight());
  });
  ApplySize(ctx.engine);
  gWin.lastCounter = SDL_GetPerformanceCounter();
  return true;
}

int RunWindow(BootContext& ctx) {
  const Options& options = ctx.options;
  Engine& engine = ctx.engine;
  auto frame = [&] { WindowFrame(ctx); };
  if (!options.script.empty()) return PlayScript(ctx, frame);
  long long n = 0;
  bool shotTaken = false;
  while (!engine.QuitRequested() && !Interrupted() && (options.frames < 0 || n < options.frames)) {
    frame();
    ++n;
    if (n == 1) {
      auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - gLaunch);
      Log::Info(fmt::format("window: first frame drawn {:.0f} ms after launch", ms.count()));
    }
    if (!options.screenshot.empty() && !shotTaken &&
        engine.time().unscaledTime + 1e-9 >= std::max(0.0, options.screenshotAt)) {
      shotTaken = true;
      bool ok = engine.Service<Renderer>().Screenshot(options.screenshot);
      return ok ? 0 : 1;
    }
  }
  return 0;
}

void CloseWindow(BootContext& ctx) {
  if (!gWin.window) return;
  RememberSize();
  Prefs::Save();
  // GL objects go with the context: drop the backend while the context still lives.
  if (auto* r = ctx.engine.GetService<Renderer>()) {
    r->RemoveCanvasDrawer(gWin.overlayDrawer);
    r->Attach(ctx.engine, std::make_unique<NullRenderBackend>());
  }
  gWin.input.reset();
  gWin.window.reset();
}

}  // namespace km::app
