// The GTK dialog and error box live in vorlash-saver-gtk.so, loaded the
// first time either is needed: GTK and the fifty-odd libraries under it cost
// every start that links them, and a full-screen or hosted run shows neither.
// The module is loaded only from beside the executable, never through a
// search path or the working folder.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

extern "C" {

// What the module needs of the process that loads it: one termination flag
// and one set of X error handlers, the executable's own.
struct VorlashGtkHost {
  int terminationWakeFd;
  int (*terminationRequested)(void);
  void (*installQuietXHandlers)(void);
};

// Stores the box's state; answers 0 on failure with the reason in why.
typedef int (*VorlashGtkStore)(void* context, int useMirrors, char* why, size_t whySize);

struct VorlashGtkModule {
  // 1 with *chosen set after OK, 0 when the dialog ended otherwise, -1 when
  // GTK found no display.
  int (*runConfigDialog)(unsigned long owner, int useMirrors, VorlashGtkStore store,
                         void* context, int* chosen);
  void (*showErrorBox)(const char* text, const char* caption);
};

// The module's one entry point, looked up by this name.
typedef const VorlashGtkModule* (*VorlashGtkEntry)(const VorlashGtkHost* host);
#define VORLASH_GTK_ENTRY "vorlash_gtk_module"
}

namespace vorlash {

// The loaded module, or nullptr with the reason in *why.
const VorlashGtkModule* LoadGtkModule(std::string* why);

}  // namespace vorlash
