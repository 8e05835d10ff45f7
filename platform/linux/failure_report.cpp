#include "platform/linux/failure_report.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/linux/gtk_module.h"

namespace vorlash {

namespace {

bool g_failed = false;

// The box's process learns its text from the environment, which no one
// but this program sets; a stray value only shows a box.
constexpr char kBoxText[] = "VORLASH_SAVER_ERROR_BOX_TEXT";
constexpr char kBoxCaption[] = "VORLASH_SAVER_ERROR_BOX_CAPTION";

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

}  // namespace

void ReportFailure(const std::string& message, const std::string& cause) {
  g_failed = true;
  if (cause.empty()) {
    std::fprintf(stderr, "vorlash-saver: %s\n", message.c_str());
  } else {
    std::fprintf(stderr, "vorlash-saver: %s (%s)\n", message.c_str(), cause.c_str());
  }
  std::fflush(stderr);
}

bool FailureReported() { return g_failed; }

bool OnDesktop() { return IsSet("XDG_CURRENT_DESKTOP") || IsSet("DESKTOP_SESSION"); }

bool ShowDetachedErrorBox(const std::string& text, const std::string& caption) {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return false;
  self[length] = '\0';

  // The box's environment is made before the fork: after it only calls
  // that take no lock are safe, and the GL driver's threads may hold the
  // allocator's.
  const std::string textEntry = std::string(kBoxText) + "=" + text;
  const std::string captionEntry = std::string(kBoxCaption) + "=" + caption;
  std::vector<char*> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view name(*entry, std::strcspn(*entry, "="));
    if (name != kBoxText && name != kBoxCaption) environment.push_back(*entry);
  }
  environment.push_back(const_cast<char*>(textEntry.c_str()));
  environment.push_back(const_cast<char*>(captionEntry.c_str()));
  environment.push_back(nullptr);

  // Twice forked, so the box is nobody's child to wait for; its own
  // session, and no pipe of ours kept open by it.
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    if (fork() != 0) _exit(0);
    setsid();
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
    }
    char* const argv[] = {const_cast<char*>("vorlash-saver"), nullptr};
    execve(self, argv, environment.data());
    _exit(127);
  }
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  return waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool RunAsDetachedErrorBox(int* exitCode) {
  if (!IsSet(kBoxText)) return false;
  const std::string text = std::getenv(kBoxText);
  const std::string caption = IsSet(kBoxCaption) ? std::getenv(kBoxCaption) : "Error";
  unsetenv(kBoxText);
  unsetenv(kBoxCaption);
  // Without the module the box is skipped: the message is already on
  // standard error.
  if (const VorlashGtkModule* gtk = LoadGtkModule(nullptr)) {
    gtk->showErrorBox(text.c_str(), caption.c_str());
  }
  *exitCode = 0;
  return true;
}

}  // namespace vorlash
