#include "app/desktop/DesktopApp.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <fmt/format.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/DesktopModule.h"
#include "app/FrameReport.h"
#include "app/GameSession.h"
#include "app/InputRecorder.h"
#include "app/RunSetup.h"
#include "app/RunStoreScope.h"
#include "app/desktop/DebugOverlay.h"
#include "app/desktop/GlRenderer.h"
#include "app/desktop/GlTextures.h"
#include "app/desktop/LeakReportPins.h"
#include "app/desktop/Screenshot.h"
#include "app/desktop/SdlDisplay.h"
#include "app/desktop/SdlInput.h"
#include "app/desktop/UiPainter.h"
#include "engine/core/World.h"
#include "engine/files/JsonFileStore.h"
#include "engine/files/JsonSceneSource.h"
#include "engine/files/ScriptedInput.h"
#include "engine/render/DebugLines.h"
#include "engine/render/RenderQueue.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "ui/Settings.h"

namespace th {

namespace {

constexpr int kDesktopWidth = 540, kDesktopHeight = 960;  // a portrait phone, halved
constexpr float kDesktopCaptureFrame = 1.0f / 60;
constexpr int kDesktopDefaultRate = 60;
constexpr float kDesktopLongestFrame = 0.1f;  // a stall does not become one huge step
constexpr int kDesktopHeapBlock = 4 << 20;    // bytes; larger blocks are mapped on their own
constexpr int kDesktopHeapKept = 32 << 20;    // bytes of freed heap kept for the next frames
// Input scripts are written for the headless screen; the desktop scales them to the window.
constexpr int kDesktopScriptWidth = RunSetup::kScriptWidth, kDesktopScriptHeight = RunSetup::kScriptHeight;

// The input script in its own screen's pixels, scaled to the window's.
class DesktopScaledScript : public InputSource {
 public:
  explicit DesktopScaledScript(ScriptedInput& script) : script_(script) {}
  void SetScreen(int width, int height) {
    scale_ = Vec2(static_cast<float>(width) / kDesktopScriptWidth, static_cast<float>(height) / kDesktopScriptHeight);
  }
  void Poll(float now, InputState& state) override {
    // Presses last one frame: the world clears them in its own state, not in ours.
    own_.pointerDown = false;
    own_.keysDown.reset();
    script_.Poll(now, own_);
    state = own_;
    state.pointerPosition = own_.pointerPosition * scale_;
  }

 private:
  ScriptedInput& script_;
  InputState own_;
  Vec2 scale_{0.5f, 0.5f};
};

double DesktopNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Holds a frame that began at `start` to `rate` frames a second; without a
// rate the display's usual 60 Hz, so a driver without vsync does not spin.
void DesktopPace(double start, int rate) {
  const int target = rate > 0 ? rate : kDesktopDefaultRate;
  const double due = start + 1.0 / target;
  const double wait = due - DesktopNow();
  if (wait > 0.0005) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

}  // namespace

// The window and everything drawn into it.
struct DesktopApp::Session {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool sdlStarted = false, imguiStarted = false;
  std::unique_ptr<GlTextures> textures;
  std::unique_ptr<GlRenderer> renderer;
  std::unique_ptr<UiPainter> painter;
  bool minimised = false, unfocused = false, fullscreen = false;  // fullscreen: as the window opened
  SdlDisplay* display = nullptr;  // F11 and Alt+Enter go through it, so the setting follows

  ~Session() {
    renderer.reset();
    painter.reset();
    textures.reset();
    if (imguiStarted) {
      ImGui_ImplOpenGL3_Shutdown();
      ImGui_ImplSDL2_Shutdown();
      ImGui::DestroyContext();
    }
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    if (sdlStarted) SDL_Quit();
  }

  bool Open(bool fixedSteps, bool startFullscreen, std::string& error) {
    // The software rasteriser allocates each frame a few megabytes, in blocks
    // large and small, and frees them at its end. Handing them back to the
    // system made every frame fault them in again (3 ms a frame) until the
    // allocator's own thresholds grew; they stay in the heap instead.
    mallopt(M_MMAP_THRESHOLD, kDesktopHeapBlock);
    mallopt(M_TRIM_THRESHOLD, kDesktopHeapKept);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
      error = std::string("SDL cannot start its video: ") + SDL_GetError();
      return false;
    }
    sdlStarted = true;
    // When no display answers, SDL falls back to drawing nowhere; that is no window.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !DesktopModule::DriverChosen()) {
      const char* display = std::getenv("DISPLAY");
      error = fmt::format("no display ({} cannot be opened)",
                          display && *display ? fmt::format("DISPLAY {}", display) : std::string("the display"));
      return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window = SDL_CreateWindow("toehold", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDesktopWidth, kDesktopHeight,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
      error = std::string("cannot open a window: ") + SDL_GetError();
      return false;
    }
    context = SDL_GL_CreateContext(window);
    if (!context) {
      error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
      return false;
    }
    SDL_GL_MakeCurrent(window, context);
    PinGraphicsDriverForLeakReports();
    fullscreen = startFullscreen;
    if (fullscreen) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    // Fixed steps run as fast as they can; play follows the display.
    if (fixedSteps || SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);

    IMGUI_CHECKVERSION();
    // Through operator new, so the frame bench counts the UI's allocations with the game's.
    ImGui::SetAllocatorFunctions([](size_t size, void*) { return ::operator new(size); },
                                 [](void* p, void*) { ::operator delete(p); });
    ImGui::CreateContext();
    imguiStarted = true;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini left in the working directory
    ImGui::StyleColorsDark();
    textures = std::make_unique<GlTextures>();
    painter = std::make_unique<UiPainter>(*textures);
    std::string fontError;
    // The overlay's font first: the first font is ImGui's default.
    if (ImFont* small = io.Fonts->AddFontFromFileTTF("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 15); !small)
      io.Fonts->AddFontDefault();
    if (!painter->LoadFonts(fontError)) Log::Error("desktop: {}", fontError);
    ImGui_ImplSDL2_InitForOpenGL(window, context);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    // The atlas goes up to the GPU now; its CPU copies are not needed after.
    if (!ImGui_ImplOpenGL3_CreateDeviceObjects()) {
      error = "the UI's OpenGL objects cannot be made";
      return false;
    }
    io.Fonts->ClearTexData();

    renderer = std::make_unique<GlRenderer>(*textures);
    if (!renderer->Init(error)) return false;
    return true;
  }

  // Hands the window's events to ImGui and the input; false once the window closes.
  bool PumpEvents(SdlInput& input, bool overlayHasMouse, const std::function<void()>& resized) {
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      ImGui_ImplSDL2_ProcessEvent(&e);
      if (e.type == SDL_QUIT) open = false;
      if (e.type == SDL_KEYDOWN && SdlInput::TogglesFullScreen(e.key)) {
        if (display) {
          display->Toggle();
          TavloGames::Settings::SetFullscreen(display->fullscreen());
        }
        continue;
      }
      if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            resized();
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            minimised = true;
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_SHOWN:
            minimised = false;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            unfocused = true;
            input.FocusLost();
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            unfocused = false;
            break;
          default:
            break;
        }
      }
      input.HandleEvent(e, overlayHasMouse);
    }
    return open;
  }

  void DrawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(window, &w, &h); }
  float PixelsPerPoint() const {
    int w = 0, h = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    SDL_GetWindowSize(window, &ww, &wh);
    return ww > 0 ? static_cast<float>(w) / static_cast<float>(ww) : 1.0f;
  }
};

DesktopApp::DesktopApp(RunOptions options) : options_(std::move(options)) {}
DesktopApp::~DesktopApp() = default;

std::optional<int> DesktopApp::Run() {
  const bool capture = !options_.screenshot.empty();
  // Screenshots and measured runs step 1/60 s at a time, as fast as they can,
  // and never pause, so they repeat and time the work alone.
  const bool fixedSteps = capture || !options_.frameReport.empty();
  std::string why;
  session_ = std::make_unique<Session>();
  if (!session_->Open(fixedSteps, options_.fullscreen.value_or(false), why)) {
    std::cerr << "toehold: " << why << "\n";
    session_.reset();
    if (capture) return 1;
    return std::nullopt;
  }
  Session& s = *session_;

  const bool repeatable = fixedSteps || !options_.script.empty() || !options_.autoplay.empty();
  RunSetup setup(options_);
  if (!setup.Open(repeatable ? options_.seed
                             : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count())))
    return 1;
  DesktopScaledScript scaledScript(setup.script());
  SdlInput sdlInput;
  InputSource& input = setup.Input(setup.hasScript() ? static_cast<InputSource&>(scaledScript) : sdlInput);

  bool captureNow = false, captureFailed = false;
  FrameReport report;
  int width = 0, height = 0;
  auto resize = [&](World& world) {
    s.DrawableSize(width, height);
    world.SetScreenSize(width, height);
    sdlInput.SetScreen(width, height, s.PixelsPerPoint());
    scaledScript.SetScreen(width, height);
    if (InputRecorder* recorder = setup.recorder()) recorder->SetScreen(width, height);
  };

  RenderQueue::SetCapturing(true);
  int exitCode = 0;
  {
    World world;
    GameSession game(world, setup.dataDir());
    DebugOverlay overlay({&game.haptics(), &game.analytics(), &setup.scenes()});
    world.SetSceneSource(&setup.scenes());
    world.SetInputSource(&input);
    resize(world);
    SdlDisplay display(s.window, s.fullscreen);
    Display::SetBackend(&display);
    s.display = &display;
    // --fullscreen or --windowed wins over the saved setting; captures keep their window size.
    if (!fixedSteps && !options_.fullscreen && TavloGames::Settings::Fullscreen()) display.SetFullscreen(true);
    const GLubyte* rendererName = glGetString(GL_RENDERER);
    report.SetRenderer(rendererName ? reinterpret_cast<const char*>(rendererName) : "", width, height);

    world.AddStageHook(FrameStage::Render, [&](float) {
      // From the frame's input, so a script can open it as a player does.
      if (Input::KeyDown(Key::F1)) overlay.Toggle();
      ImGui_ImplOpenGL3_NewFrame();
      ImGui_ImplSDL2_NewFrame();
      ImGui::NewFrame();
      s.renderer->DrawScene(width, height);
      if (overlay.visible()) s.renderer->DrawDebugLines(world.time().unscaledSinceStart);
      s.painter->Draw(*ImGui::GetBackgroundDrawList(), width, height, 1.0f / s.PixelsPerPoint(),
                      world.time().unscaledDelta);
      const GlRenderer::Stats& st = s.renderer->stats();
      overlay.Draw(world, {st.drawCalls, st.instances, st.culled, st.particles, st.lines});
      ImGui::Render();
      ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
      if (captureNow) {
        std::string error;
        if (!Screenshot::WritePng(options_.screenshot, width, height, error)) {
          Log::Error(error);
          captureFailed = true;
        }
      }
      SDL_GL_SwapWindow(s.window);
      report.FrameShown(world.ActiveSceneIndex());
    });

    Log::Info("desktop run: scene {}, window {} x {}", options_.scene, width, height);
    if (!world.LoadSceneNow(options_.scene)) {
      exitCode = 1;
    } else {
      const long frameLimit = fixedSteps ? std::max(options_.frames, 1L) : options_.lengthGiven ? options_.frames : -1;
      bool running = frameLimit != 0;
      long frames = 0;
      double last = DesktopNow();
      while (running) {
        report.FrameBegun();  // allocations count from the events on
        const bool overlayHasMouse = overlay.visible() && ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureMouse;
        running = s.PumpEvents(sdlInput, overlayHasMouse, [&] { resize(world); });
        if (!running) break;
        // One more frame after losing focus, so the game can open its pause menu.
        if ((s.minimised || s.unfocused) && !fixedSteps && !sdlInput.focusLossPending()) {
          SDL_WaitEventTimeout(nullptr, 100);
          last = DesktopNow();  // the wait is not game time
          continue;
        }
        const double start = DesktopNow();
        const float measured = static_cast<float>(start - last);
        last = start;
        overlay.RecordFrame(measured);
        captureNow = capture && frames + 1 == frameLimit;
        world.Frame(fixedSteps ? kDesktopCaptureFrame : std::clamp(measured, 0.0f, kDesktopLongestFrame));
        setup.store().EndFrame();
        ++frames;
        if (!captureNow)
          report.FrameWorked(DesktopNow() - start, world.ActiveSceneIndex());  // writing the PNG is no game frame
        if (frameLimit > 0 && frames >= frameLimit) running = false;
        if (world.quitRequested()) running = false;  // the pause menu's Quit
        if (!fixedSteps) DesktopPace(start, world.time().targetFrameRate);
      }
      if (captureFailed) exitCode = 1;
      if (!setup.WriteRecording(world.time().unscaledSinceStart)) exitCode = 1;
      std::string error;
      if (!options_.frameReport.empty() && !report.Write(options_.frameReport, error)) {
        Log::Error(error);
        exitCode = 1;
      }
    }
    world.SetInputSource(nullptr);
    Display::SetBackend(nullptr);
    s.display = nullptr;
  }
  RenderQueue::SetCapturing(false);
  Debug::SetRecording(false);
  JsonFileStore& store = setup.store();
  if (!store.Flush()) {
    std::cerr << "toehold: progress not saved: " << store.saveProblem() << "\n";
    if (exitCode == 0) exitCode = kExitNotSaved;
  }
  session_.reset();
  return exitCode;
}

}  // namespace th

// What the main binary looks up when it opens this module.
extern "C" __attribute__((visibility("default"))) const char* toehold_desktop_version() {
  return TOEHOLD_VERSION;
}

extern "C" __attribute__((visibility("default"))) int toehold_desktop_run(const th::RunOptions* options) {
  th::DesktopApp desktop(*options);
  const std::optional<int> code = desktop.Run();
  return code ? *code : th::DesktopModule::kNoWindow;
}
