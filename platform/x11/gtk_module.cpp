/*
 * Reaches the GTK dialog and error box through two C functions looked up in a shared library at
 * run time. Both public functions get their pointers from LoadedModule, which loads on first use,
 * and write to standard error when theirs is null.
 */
#include "platform/x11/gtk_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#ifndef VORLASH_GTK_MODULE_INSTALLED
// Relative to the executable's folder: a program in /usr/bin/ looks in
// /usr/bin/../lib/vorlash-saver/.
#define VORLASH_GTK_MODULE_INSTALLED "../lib/vorlash-saver/vorlash-saver-gtk.so"
#endif

namespace vorlash {

namespace {

constexpr const char kModuleName[] = "vorlash-saver-gtk.so";

using RunDialog = int (*)(unsigned long, int, int*);
using ShowBox = void (*)(const char*, const char*);

// A null pointer means that the library or that one symbol was not found; each is tested on its
// own.
struct GtkModule {
  RunDialog runDialog = nullptr;
  ShowBox showBox = nullptr;
};

// The folder of this executable, from the kernel, never from the
// environment or the working folder, so no planted file is loaded.
std::string ExecutableFolder() {
  // readlink adds no terminator, so the string is built from the length. The slash is kept:
  // /usr/bin/saver gives /usr/bin/.
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return std::string();
  const std::string exe(path, static_cast<size_t>(length));
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

// Tries once and remembers a failure too. The handle is never closed, so the pointers stay valid.
const GtkModule& LoadedModule() {
  static GtkModule module;
  static bool tried = false;
  if (tried) return module;
  tried = true;
  const std::string folder = ExecutableFolder();
  if (folder.empty()) return module;
  // Beside the executable in a build folder; under lib/ once installed.
  void* handle = nullptr;
  for (const std::string& path :
       {folder + kModuleName, folder + VORLASH_GTK_MODULE_INSTALLED}) {
    // RTLD_NOW makes an unresolved function fail here, where the next path can be tried, not in a
    // later call.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) break;
  }
  if (handle == nullptr) return module;
  module.runDialog =
      reinterpret_cast<RunDialog>(dlsym(handle, "vorlash_gtk_run_config_dialog"));
  module.showBox = reinterpret_cast<ShowBox>(dlsym(handle, "vorlash_gtk_show_error_box"));
  return module;
}

}  // namespace

std::optional<bool> RunConfigDialogFromModule(unsigned long owner, bool useMirrors) {
  const GtkModule& module = LoadedModule();
  if (module.runDialog == nullptr) {
    std::fprintf(stderr, "Error: %s is missing; there is no configuration dialog.\n", kModuleName);
    return std::nullopt;
  }
  // Counts only when the call answers nonzero; zero means no choice was made.
  int checked = 0;
  if (module.runDialog(owner, useMirrors ? 1 : 0, &checked) == 0) return std::nullopt;
  return checked != 0;
}

void ShowErrorBoxFromModule(const char* text, const char* caption) {
  const GtkModule& module = LoadedModule();
  if (module.showBox == nullptr) {
    std::fprintf(stderr, "%s: %s\n", caption != nullptr ? caption : "", text != nullptr ? text : "");
    return;
  }
  module.showBox(text, caption);
}

}  // namespace vorlash
