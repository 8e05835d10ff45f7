#include "platform/linux/gtk_session.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "platform/x11/x11_errors.h"

namespace vorlash {

bool EnsureGtk() {
  static int state = 0;  // 0 not tried, 1 ready, -1 no display
  if (state == 0) {
    // The C locale stays, so numbers read and written elsewhere do not
    // change with the user's language.
    gtk_disable_setlocale();
    state = gtk_init_check(nullptr, nullptr) ? 1 : -1;
    // GDK's own handlers end the process on any X error; ours never do. On
    // Wayland GDK has no X connection to guard.
    GdkDisplay* display = state == 1 ? gdk_display_get_default() : nullptr;
    if (display != nullptr && GDK_IS_X11_DISPLAY(display)) InstallQuietXHandlers();
  }
  return state == 1;
}

}  // namespace vorlash
