// The saver's X side under faults, with the real executable in a private
// Xvfb: the preview's parent window destroyed while the saver draws into it,
// and the X server going away under a preview and a full-screen saver. Each
// time the saver must end by itself with exit code 0 and print no crash.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Waits up to the timeout; the exit status, or -1 when it is still running.
int WaitFor(pid_t pid, std::chrono::milliseconds timeout, int* rawStatus) {
  const auto end = Clock::now() + timeout;
  while (true) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      *rawStatus = status;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (Clock::now() >= end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// What in the saver's output would mean a crash or an unhandled X failure.
std::string CrashSign(const std::string& output) {
  const char* signs[] = {"Segmentation", "Aborted",      "core dumped",  "X Error",
                         "BadWindow",    "BadDrawable",  "BadMatch",     "AddressSanitizer",
                         "runtime error", "terminate called", "XIO:",     "GLXBadDrawable",
                         "double free",  "corrupted"};
  for (const char* sign : signs) {
    if (output.find(sign) != std::string::npos) return sign;
  }
  return std::string();
}

// The saver's windows come and go while the test walks the tree, so a
// window may be gone by the time it is asked for its name. Xlib's own
// handler would end the test there, before it could stop its X server.
int IgnoreVanishedWindows(Display*, XErrorEvent* error) {
  if (error->error_code != BadWindow) {
    ADD_FAILURE() << "X error " << static_cast<int>(error->error_code) << " on request "
                  << static_cast<int>(error->request_code);
  }
  return 0;
}

class XFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    XSetErrorHandler(&IgnoreVanishedWindows);
    // In $TMPDIR, where a run killed at its timeout leaves the folder.
    std::string pattern = ::testing::TempDir() + "vorlash-xfaults-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    home_ = pattern;
    StartServer();
  }

  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
    display_ = nullptr;
    StopServer();
    if (!home_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(home_, ignored);
    }
  }

  void StartServer() {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t test = getpid();
    server_ = fork();
    ASSERT_GE(server_, 0);
    if (server_ == 0) {
      // Goes with the test however the test ends.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != test) _exit(127);
      close(fds[0]);
      int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, 1);
      dup2(quiet, 2);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24",
             "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    displayName_ = ":" + number;
    display_ = XOpenDisplay(displayName_.c_str());
    ASSERT_NE(display_, nullptr);
  }

  void StopServer() {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      int status = 0;
      if (WaitFor(server_, std::chrono::seconds(5), &status) < 0) {
        kill(server_, SIGKILL);
        waitpid(server_, &status, 0);
      }
    }
    server_ = -1;
  }

  // Takes the server away under the saver with the given signal, after
  // letting go of the test's own connection.
  void KillServer(int signal) {
    XCloseDisplay(display_);
    display_ = nullptr;
    kill(server_, signal);
    int status;
    waitpid(server_, &status, 0);
    server_ = -1;
  }

  // Starts the saver with its output in a file of its own.
  pid_t StartSaver(const std::vector<std::string>& args, const std::string& outputPath) {
    pid_t pid = fork();
    if (pid == 0) {
      int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      dup2(out, 2);
      setenv("DISPLAY", displayName_.c_str(), 1);
      setenv("HOME", home_.c_str(), 1);
      setenv("XDG_CONFIG_HOME", (home_ + "/.config").c_str(), 1);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(VORLASH_SAVER_PATH));
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(VORLASH_SAVER_PATH, argv.data());
      _exit(127);
    }
    return pid;
  }

  // A window named "SaverWindow" below the given one, or 0.
  Window FindSaverWindow(Window below) {
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display_, below, &root, &parent, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
      char* name = nullptr;
      if (XFetchName(display_, children[i], &name) && name != nullptr) {
        if (std::strcmp(name, "SaverWindow") == 0) found = children[i];
        XFree(name);
      }
      if (found == 0) found = FindSaverWindow(children[i]);
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  bool WaitForSaverWindow(Window below, pid_t saver) {
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < end) {
      if (FindSaverWindow(below) != 0) return true;
      int status;
      if (waitpid(saver, &status, WNOHANG) == saver) return false;
      // Briefly: a destruction "at once" should follow the window closely.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  // Waits for the saver to end by itself; kills it if it does not.
  void ExpectQuietExit(pid_t saver, const std::string& outputPath, const std::string& what) {
    int status = 0;
    int code = WaitFor(saver, std::chrono::seconds(15), &status);
    if (code < 0) {
      kill(saver, SIGKILL);
      waitpid(saver, &status, 0);
      ADD_FAILURE() << what << ": the saver did not end by itself";
      return;
    }
    const std::string output = ReadAll(outputPath);
    EXPECT_EQ(code, 0) << what << "\n" << output;
    EXPECT_EQ(CrashSign(output), "") << what << "\n" << output;
  }

  std::string home_;
  std::string displayName_;
  pid_t server_ = -1;
  Display* display_ = nullptr;
};

TEST_F(XFaultsTest, PreviewParentDestroyedWhileDrawing) {
  // A spread of moments after the window shows, so that some destructions
  // land inside a frame (between its GL calls and the swap) and some between.
  // At once, they often land while the GL surface is being made: five times.
  const int delaysMs[] = {0, 0, 0, 0, 0, 7, 23, 61, 140, 333, 750, 1500};
  for (int delay : delaysMs) {
    Window parent = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 10, 10, 200, 150,
                                        0, 0, 0);
    XMapWindow(display_, parent);
    XSync(display_, False);
    const std::string output = home_ + "/preview-" + std::to_string(delay) + ".log";
    pid_t saver = StartSaver({"/p", std::to_string(parent)}, output);
    ASSERT_GT(saver, 0);
    ASSERT_TRUE(WaitForSaverWindow(parent, saver)) << ReadAll(output);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    XDestroyWindow(display_, parent);
    XSync(display_, False);
    ExpectQuietExit(saver, output, "parent destroyed after " + std::to_string(delay) + " ms");
  }
}

TEST_F(XFaultsTest, ServerGoesAwayUnderFullScreen) {
  // Killed at moments spread over two frames: drawing, swapping or pausing.
  // A driver that notices the broken connection while drawing must not
  // keep the swap that follows from ending.
  for (int round = 0; round < 10 && !HasFailure(); ++round) {
    if (round > 0) StartServer();
    const std::string output = home_ + "/fullscreen.log";
    pid_t saver = StartSaver({"/s"}, output);
    ASSERT_GT(saver, 0);
    ASSERT_TRUE(WaitForSaverWindow(DefaultRootWindow(display_), saver)) << ReadAll(output);
    std::this_thread::sleep_for(std::chrono::milliseconds(400 + 7 * round));
    KillServer(SIGKILL);
    ExpectQuietExit(saver, output,
                    "X server killed under the full-screen saver, round " +
                        std::to_string(round));
  }
}

TEST_F(XFaultsTest, ServerGoesAwayUnderPreview) {
  Window parent =
      XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 160, 120, 0, 0, 0);
  XMapWindow(display_, parent);
  XSync(display_, False);
  const std::string output = home_ + "/preview-server.log";
  pid_t saver = StartSaver({"/p", std::to_string(parent)}, output);
  ASSERT_GT(saver, 0);
  ASSERT_TRUE(WaitForSaverWindow(parent, saver)) << ReadAll(output);
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  // The polite way this time: the server shuts down and closes every client.
  KillServer(SIGTERM);
  ExpectQuietExit(saver, output, "X server ended under the preview");
}

}  // namespace
