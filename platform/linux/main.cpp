// vorlash-saver: the kaleidoscope screen saver for X11 and Wayland.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "host/kaleido_binding.h"
#include "host/startup.h"
#include "platform/linux/command_line.h"
#include "platform/linux/failure_report.h"
#include "platform/linux/hack_options.h"
#include "platform/linux/settings/reg_file_settings_store.h"
#include "platform/linux/termination_signal.h"
#include "platform/linux/window_system.h"
#include "platform/wayland/wayland_platform.h"
#include "platform/x11/x11_platform.h"
#include "render/fps_overlay.h"
#include "resources/embedded_resources.h"
#include "textures/resource_lookup.h"

namespace {

using vorlash::FrameRenderer;

// Set once from the command line, before the first frame.
bool g_showFps = false;
int32_t g_targetFramesPerSecond = 0;  // 0: the renderer's own

uint32_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                               static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

// The kaleidoscope with the frame rate drawn over every frame it draws.
class FpsFrameRenderer : public FrameRenderer {
 public:
  FpsFrameRenderer(FrameRenderer* inner, int32_t width, int32_t height)
      : inner_(inner), width_(width), height_(height) {}
  ~FpsFrameRenderer() override { delete inner_; }
  bool RenderFrame(uint32_t frameFlags) override {
    if (!inner_->RenderFrame(frameFlags)) return false;
    overlay_.FrameShown(NowMs());
    overlay_.Draw(width_, height_);
    return true;
  }
  int32_t PauseMs() const override { return inner_->PauseMs(); }
  void Resumed() override { inner_->Resumed(); }
  void Resize(int32_t width, int32_t height) override {
    inner_->Resize(width, height);
    width_ = width;
    height_ = height;
  }

 private:
  FrameRenderer* inner_;
  vorlash::FpsOverlay overlay_;
  int32_t width_, height_;
};

FrameRenderer* CreateRenderer(int32_t width, int32_t height,
                              vorlash::GlFunctionLookup glFunctions) {
  FrameRenderer* renderer =
      vorlash::CreatePacedKaleidoFrameRenderer(width, height, glFunctions, g_targetFramesPerSecond);
  if (renderer == nullptr || !g_showFps) return renderer;
  FrameRenderer* withFps = new (std::nothrow) FpsFrameRenderer(renderer, width, height);
  if (withFps == nullptr) return renderer;
  return withFps;
}

std::string QuotedProgram(const char* path) {
  std::string quoted = "\"";
  for (const char* c = path != nullptr ? path : ""; *c != '\0'; ++c) {
    if (*c != '"') quoted += *c;
  }
  return quoted + "\"";
}

// A daemon may start the saver with its standard descriptors closed. The
// wake pipe and the X connection would then take their numbers, and a
// message on standard error would go into the X connection (which then hung
// at exit) or wake the dialog as a signal does.
void OpenClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is this one.
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened > 2) close(opened);
  }
}

// One run of the mode the command line selects; the platform and the
// settings are gone when it returns, so that nothing is left behind even
// when a signal then ends the process.
int Run(const vorlash::HackCommand& command, const char* programPath) {
  // As for every X program: the display named on the command line wins,
  // and the dialog's module and the error box open the same one.
  if (!command.display.empty()) setenv("DISPLAY", command.display.c_str(), 1);
  vorlash::InstallTerminationHandlers();
  vorlash::SetResourceLookup(&vorlash::FindEmbeddedResource);
  vorlash::RegFileSettingsStore settings(vorlash::DefaultSettingsPath());

  // The hack options become the preview of the Windows grammar, drawing
  // into the window they name; the host's rules then hold for both.
  std::string commandLine;
  if (command.action == vorlash::HackCommand::WindowsGrammar) {
    std::vector<const char*> windowsArgv;
    for (const std::string& arg : command.windowsArguments) windowsArgv.push_back(arg.c_str());
    commandLine = vorlash::DecimalWindowNumbers(vorlash::JoinCommandLine(
        static_cast<int>(windowsArgv.size()), windowsArgv.data()));
  }
  g_showFps = command.showFps;
  g_targetFramesPerSecond = command.targetFramesPerSecond;
  vorlash::RunOverrides overrides;
  overrides.mirrors = command.mirrorsOverride;

  // Why the compositor could not show the saver, told only when X11 cannot
  // either.
  std::string waylandCause;
  if (vorlash::ChooseWindowSystem(command, commandLine, std::getenv("WAYLAND_DISPLAY"),
                                  std::getenv("XSCREENSAVER_WINDOW")) ==
      vorlash::WindowSystem::WaylandThenX11) {
    vorlash::WaylandPlatform wayland(commandLine, settings);
    if (wayland.Connect(&waylandCause)) {
      vorlash::SaverMain(wayland, &CreateRenderer, overrides);
      return vorlash::FailureReported() ? 1 : 0;
    }
  }

  vorlash::X11Platform platform(commandLine, settings);
  platform.SetSynchronous(command.synchronous);
  const std::string preview = QuotedProgram(programPath) + " /p ";
  switch (command.action) {
    case vorlash::HackCommand::DrawIntoWindow:
      platform.SetCommandLine(preview + std::to_string(command.window));
      break;
    case vorlash::HackCommand::DrawIntoRoot:
      // Without a display the window is none, and drawing fails with the
      // display's message.
      platform.SetCommandLine(preview + std::to_string(platform.RootWindowOrNone()));
      break;
    case vorlash::HackCommand::DrawIntoOwnWindow: {
      // Drawn into as a preview is: it follows the window's size, and the
      // window's close ends the run.
      const vorlash::NativeWindow own = platform.CreateOwnWindow(command.geometry);
      if (own == vorlash::kNoWindow && vorlash::FailureReported()) return 1;
      platform.SetCommandLine(preview + std::to_string(own));
      break;
    }
    default:
      break;
  }

  vorlash::SaverMain(platform, &CreateRenderer, overrides);
  if (!vorlash::FailureReported()) return 0;
  if (!waylandCause.empty()) {
    std::fprintf(stderr, "vorlash-saver: no Wayland surface either (%s)\n", waylandCause.c_str());
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  OpenClosedStandardDescriptors();
  int boxExit = 0;
  if (vorlash::RunAsDetachedErrorBox(&boxExit)) return boxExit;

  const std::vector<std::string> args(argv, argv + argc);
  const vorlash::HackCommand command =
      vorlash::ParseHackCommand(args, std::getenv("XSCREENSAVER_WINDOW"));
  switch (command.action) {
    case vorlash::HackCommand::ShowHelp:
      std::fputs(vorlash::HackUsage("vorlash-saver").c_str(), stdout);
      return 0;
    case vorlash::HackCommand::ShowVersion:
      std::fputs(vorlash::HackVersion().c_str(), stdout);
      return 0;
    case vorlash::HackCommand::BadUsage:
      std::fprintf(stderr, "vorlash-saver: %s\n%s", command.error.c_str(),
                   vorlash::HackUsage("vorlash-saver").c_str());
      return 1;
    default:
      break;
  }
  const int exitCode = Run(command, argc > 0 ? argv[0] : nullptr);
  // Ended by a signal: by the same signal, now that all is cleaned up.
  vorlash::EndByTerminationSignal();
  return exitCode;
}
