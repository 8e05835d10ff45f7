#include "platform/linux/gtk_dialog_call.h"

#include <cstdio>

#include "platform/linux/failure_report.h"
#include "platform/linux/gtk_module.h"

namespace vorlash {

std::optional<bool> RunGtkConfigDialog(NativeWindow owner, bool useMirrors,
                                       const std::function<bool(bool)>& store,
                                       const SettingsStore& settings,
                                       const std::string& noDisplayCause) {
  std::string why;
  const VorlashGtkModule* gtk = LoadGtkModule(&why);
  if (gtk == nullptr) {
    ReportFailure("cannot show the configuration dialog", why);
    return std::nullopt;
  }
  struct Context {
    const std::function<bool(bool)>& store;
    const SettingsStore& settings;
  } context{store, settings};
  auto storeChoice = [](void* opaque, int choice, char* reason, size_t size) -> int {
    const Context* c = static_cast<Context*>(opaque);
    if (c->store(choice != 0)) return 1;
    // The store says why itself: errno by now may be any later call's.
    std::snprintf(reason, size, "%s", c->settings.LastFailure().c_str());
    return 0;
  };
  int chosen = 0;
  const int ended = gtk->runConfigDialog(static_cast<unsigned long>(owner), useMirrors ? 1 : 0,
                                         storeChoice, &context, &chosen);
  if (ended < 0) {
    ReportFailure("cannot show the configuration dialog", noDisplayCause);
    return std::nullopt;
  }
  if (ended == 0) return std::nullopt;
  return chosen != 0;
}

}  // namespace vorlash
