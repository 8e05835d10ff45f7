#include "platform/linux/window_system.h"

#include "host/command_line.h"

namespace vorlash {
namespace {

bool IsSet(const char* value) { return value != nullptr && value[0] != '\0'; }

}  // namespace

WindowSystem ChooseWindowSystem(const HackCommand& command, const std::string& windowsCommandLine,
                                const char* waylandDisplay, const char* screensaverWindow) {
  // A screen-saver daemon of X set the window: it is an X11 host.
  if (command.action != HackCommand::WindowsGrammar || IsSet(screensaverWindow) ||
      !IsSet(waylandDisplay)) {
    return WindowSystem::X11;
  }
  return ParseRunMode(windowsCommandLine) == FullScreen ? WindowSystem::WaylandThenX11
                                                        : WindowSystem::X11;
}

}  // namespace vorlash
