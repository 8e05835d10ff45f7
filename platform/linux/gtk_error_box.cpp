#include "platform/linux/gtk_error_box.h"

#include <cstdio>

#include <glib-unix.h>
#include <gtk/gtk.h>

#include "platform/linux/gtk_session.h"
#include "platform/linux/termination_signal.h"

namespace vorlash {
namespace {

gboolean CloseOnTermination(gint, GIOCondition, gpointer box) {
  // The pipe stays readable; the watch goes when the box does.
  gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_CLOSE);
  return G_SOURCE_CONTINUE;
}

}  // namespace

void ShowGtkErrorBox(const char* text, const char* caption) {
  const char* safeText = text != nullptr ? text : "";
  const char* safeCaption = caption != nullptr ? caption : "";
  if (!EnsureGtk()) {
    std::fprintf(stderr, "%s: %s\n", safeCaption, safeText);
    return;
  }
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                          GTK_BUTTONS_OK, "%s", safeText);
  gtk_window_set_title(GTK_WINDOW(box), safeCaption);
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  guint watch = 0;
  if (TerminationWakeFd() >= 0) {
    watch = g_unix_fd_add(TerminationWakeFd(), G_IO_IN, &CloseOnTermination, box);
  }
  if (!TerminationRequested()) gtk_dialog_run(GTK_DIALOG(box));
  if (watch != 0) g_source_remove(watch);
  gtk_widget_destroy(box);
  while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace vorlash
