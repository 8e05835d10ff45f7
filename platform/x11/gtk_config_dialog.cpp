#include "platform/x11/gtk_config_dialog.h"

#include <cmath>
#include <cstdio>

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include "platform/x11/gtk_session.h"
#include "platform/x11/termination_signal.h"

namespace vorlash {
namespace {

struct ConfigDialog {
  DialogProcedure procedure = nullptr;
  GtkWidget* window = nullptr;
  GtkWidget* fixed = nullptr;
  GtkWidget* ok = nullptr;
  GtkWidget* cancel = nullptr;
  GtkWidget* useMirrors = nullptr;
  GMainLoop* loop = nullptr;
  bool ended = false;
  intptr_t result = kIdCancel;
  double pixelsPerUnitX = 1.5;
  double pixelsPerUnitY = 1.625;
};

ConfigDialog* AsDialog(DialogHandle dialog) { return static_cast<ConfigDialog*>(dialog); }

void End(ConfigDialog* dialog, intptr_t result) {
  if (dialog->ended) return;
  dialog->ended = true;
  dialog->result = result;
  if (dialog->loop != nullptr) g_main_loop_quit(dialog->loop);
}

void SendCommand(ConfigDialog* dialog, int id) {
  if (dialog->ended) return;
  dialog->procedure(dialog, DialogMessageKind::Command, static_cast<uintptr_t>(id), 0);
}

void OnOk(GtkButton*, gpointer dialog) { SendCommand(static_cast<ConfigDialog*>(dialog), kIdOk); }

void OnCancel(GtkButton*, gpointer dialog) {
  SendCommand(static_cast<ConfigDialog*>(dialog), kIdCancel);
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer dialog) {
  SendCommand(static_cast<ConfigDialog*>(dialog), kIdCancel);
  return TRUE;  // the procedure decides whether the dialog ends
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer dialog) {
  if (event->keyval != GDK_KEY_Escape) return FALSE;
  SendCommand(static_cast<ConfigDialog*>(dialog), kIdCancel);
  return TRUE;
}

gboolean OnTermination(gint, GIOCondition, gpointer dialog) {
  // The pipe stays readable; the watch goes when the dialog does.
  End(static_cast<ConfigDialog*>(dialog), kIdCancel);
  return G_SOURCE_CONTINUE;
}

// Dialog units as Windows derives them from the dialog's font: a quarter
// of the average character width, an eighth of the character height.
void MeasureDialogUnits(ConfigDialog* dialog) {
  PangoLayout* layout = gtk_widget_create_pango_layout(
      dialog->window, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  g_object_unref(layout);
  if (width > 0 && height > 0) {
    dialog->pixelsPerUnitX = width / 52.0 / 4.0;
    dialog->pixelsPerUnitY = height / 8.0;
  }
}

int Px(double units, double perUnit) { return static_cast<int>(std::lround(units * perUnit)); }

void Place(ConfigDialog* dialog, GtkWidget* control, int x, int y, int w, int h) {
  gtk_fixed_put(GTK_FIXED(dialog->fixed), control, Px(x, dialog->pixelsPerUnitX),
                Px(y, dialog->pixelsPerUnitY));
  gtk_widget_set_size_request(control, Px(w, dialog->pixelsPerUnitX),
                              Px(h, dialog->pixelsPerUnitY));
}

GtkWidget* StaticText(const char* text) {
  GtkWidget* label = gtk_label_new(text);
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  return label;
}

void Build(ConfigDialog* dialog) {
  dialog->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(dialog->window);
  gtk_window_set_title(window, "Config dialog");
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_modal(window, TRUE);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  MeasureDialogUnits(dialog);

  dialog->fixed = gtk_fixed_new();
  gtk_widget_set_size_request(dialog->fixed, Px(228, dialog->pixelsPerUnitX),
                              Px(102, dialog->pixelsPerUnitY));
  gtk_container_add(GTK_CONTAINER(window), dialog->fixed);

  // The controls in the resource's order, which is also its tab order.
  dialog->ok = gtk_button_new_with_label("OK");
  gtk_widget_set_can_default(dialog->ok, TRUE);
  gtk_widget_set_receives_default(dialog->ok, TRUE);
  Place(dialog, dialog->ok, 172, 4, 50, 14);

  dialog->cancel = gtk_button_new_with_label("Cancel");
  gtk_widget_set_receives_default(dialog->cancel, TRUE);
  Place(dialog, dialog->cancel, 172, 23, 50, 14);

  Place(dialog, StaticText("Discs in a turning mirror"), 7, 78, 100, 8);
  Place(dialog, StaticText("Vorlash Saver"), 7, 55, 53, 8);
  Place(dialog, StaticText("by Kelm"), 7, 63, 49, 8);

  dialog->useMirrors = gtk_check_button_new_with_label("Use Mirrors");
  // Enter on the check box means OK, as in a Windows dialog.
  gtk_widget_set_receives_default(dialog->useMirrors, FALSE);
  Place(dialog, dialog->useMirrors, 9, 14, 52, 10);

  Place(dialog, StaticText("Version 1.0"), 7, 34, 36, 8);

  // GtkFixed would tab by position (the check box sits above Cancel).
  GList* chain = nullptr;
  chain = g_list_append(chain, dialog->ok);
  chain = g_list_append(chain, dialog->cancel);
  chain = g_list_append(chain, dialog->useMirrors);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_container_set_focus_chain(GTK_CONTAINER(dialog->fixed), chain);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_list_free(chain);

  gtk_window_set_default(window, dialog->ok);

  g_signal_connect(dialog->ok, "clicked", G_CALLBACK(&OnOk), dialog);
  g_signal_connect(dialog->cancel, "clicked", G_CALLBACK(&OnCancel), dialog);
  g_signal_connect(dialog->window, "delete-event", G_CALLBACK(&OnDelete), dialog);
  g_signal_connect(dialog->window, "key-press-event", G_CALLBACK(&OnKeyPress), dialog);
}

// Owner windows belong to other programs; GDK checks that the number names
// a window and answers null when it does not.
GdkWindow* MakeTransient(ConfigDialog* dialog, unsigned long owner) {
  if (owner == 0) return nullptr;
  GdkDisplay* display = gtk_widget_get_display(dialog->window);
  if (!GDK_IS_X11_DISPLAY(display)) return nullptr;
  GdkWindow* foreign = gdk_x11_window_foreign_new_for_display(display, owner);
  if (foreign == nullptr) return nullptr;
  gtk_widget_realize(dialog->window);
  gdk_window_set_transient_for(gtk_widget_get_window(dialog->window), foreign);
  gtk_window_set_position(GTK_WINDOW(dialog->window), GTK_WIN_POS_CENTER_ON_PARENT);
  return foreign;
}

}  // namespace

intptr_t RunGtkConfigDialog(unsigned long owner, DialogProcedure procedure) {
  if (procedure == nullptr) return -1;
  if (!EnsureGtk()) {
    std::fprintf(stderr, "Error: cannot open the display for the configuration dialog.\n");
    return -1;
  }
  ConfigDialog dialog;
  dialog.procedure = procedure;
  Build(&dialog);
  GdkWindow* foreign = MakeTransient(&dialog, owner);

  guint watch = 0;
  if (TerminationWakeFd() >= 0) {
    watch = g_unix_fd_add(TerminationWakeFd(), G_IO_IN, &OnTermination, &dialog);
  }
  if (TerminationRequested()) End(&dialog, kIdCancel);

  // Before the dialog shows, as WM_INITDIALOG; true gives the focus to the
  // first control with a tab stop.
  if (!dialog.ended &&
      procedure(&dialog, DialogMessageKind::InitDialog, 0, 0) != 0) {
    gtk_widget_grab_focus(dialog.ok);
  }
  if (!dialog.ended) {
    gtk_widget_show_all(dialog.window);
    gtk_window_present(GTK_WINDOW(dialog.window));
    dialog.loop = g_main_loop_new(nullptr, FALSE);
    if (!dialog.ended) g_main_loop_run(dialog.loop);
    g_main_loop_unref(dialog.loop);
    dialog.loop = nullptr;
  }

  if (watch != 0) g_source_remove(watch);
  gtk_widget_destroy(dialog.window);
  if (foreign != nullptr) g_object_unref(foreign);
  while (gtk_events_pending()) gtk_main_iteration();
  gdk_display_flush(gdk_display_get_default());
  return dialog.result;
}

void CheckGtkDialogButton(DialogHandle dialog, int id, bool checked) {
  ConfigDialog* d = AsDialog(dialog);
  if (d == nullptr || id != kCheckUseMirrors) return;
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->useMirrors), checked ? TRUE : FALSE);
}

bool IsGtkDialogButtonChecked(DialogHandle dialog, int id) {
  ConfigDialog* d = AsDialog(dialog);
  if (d == nullptr || id != kCheckUseMirrors) return false;
  return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->useMirrors)) != FALSE;
}

void EndGtkConfigDialog(DialogHandle dialog, intptr_t result) {
  ConfigDialog* d = AsDialog(dialog);
  if (d != nullptr) End(d, result);
}

}  // namespace vorlash
