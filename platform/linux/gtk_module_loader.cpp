/*
 * Finds the executable's own folder, loads the GTK module from it with dlopen and asks the
 * module's entry point for its function table. The work happens on the first call to
 * LoadGtkModule; the table or the reason for failure stays in static variables, and later calls
 * answer from them without another try.
 */
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <string>

#include "platform/linux/gtk_module.h"
#include "platform/linux/termination_signal.h"
#include "platform/x11/x11_errors.h"

namespace vorlash {
namespace {

constexpr char kModuleName[] = "vorlash-saver-gtk.so";

int TerminationRequestedForModule() { return TerminationRequested() ? 1 : 0; }

// This executable's folder, from the kernel: neither the environment nor
// the working folder can point the load at another file.
std::string ExecutableFolder() {
  char path[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the length it returns.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return std::string();
  const std::string exe(path, static_cast<size_t>(length));
  const size_t slash = exe.rfind('/');
  if (slash == std::string::npos || exe[0] != '/') return std::string();
  return exe.substr(0, slash + 1);
}

}  // namespace

const VorlashGtkModule* LoadGtkModule(std::string* why) {
  static const VorlashGtkModule* module = nullptr;
  static std::string failure;
  static bool tried = false;
  if (!tried) {
    tried = true;
    const std::string folder = ExecutableFolder();
    if (folder.empty()) {
      failure = "cannot tell where this program lies";
    } else {
      // Beside the executable, in the build folder as installed.
      void* handle = dlopen((folder + kModuleName).c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle == nullptr) {
        failure = dlerror();
      } else {
        auto entry = reinterpret_cast<VorlashGtkEntry>(dlsym(handle, VORLASH_GTK_ENTRY));
        // Static, because the module keeps this pointer after the call. The descriptor is copied
        // at that moment, so one opened later would not reach the module.
        static const VorlashGtkHost host{TerminationWakeFd(), &TerminationRequestedForModule,
                                         &InstallQuietXHandlers};
        if (entry != nullptr) module = entry(&host);
        if (module == nullptr) failure = std::string(kModuleName) + " has no entry point";
      }
    }
  }
  if (module == nullptr && why != nullptr) *why = failure;
  return module;
}

}  // namespace vorlash
