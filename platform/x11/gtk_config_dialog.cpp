/*
 * Runs the configuration dialog as a blocking call: RunGtkConfigDialog builds the window, spins a
 * main loop of its own and returns what the user chose. The button, close, key and termination
 * handlers all go through End, which records the first outcome and quits the loop. They share one
 * ConfigDialog on the caller's stack, so the termination watch and the window must be gone before
 * the function returns.
 */
#include "platform/x11/gtk_config_dialog.h"

#include <cstdio>

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include "platform/x11/gtk_session.h"
#include "platform/x11/termination_signal.h"

namespace vorlash {
namespace {

// The handlers hold a plain pointer to this. The loop is null except while RunGtkConfigDialog is
// running it.
struct ConfigDialog {
  GtkWidget* window = nullptr;
  GtkWidget* ok = nullptr;
  GtkWidget* useMirrors = nullptr;
  GMainLoop* loop = nullptr;
  // Empty both before an outcome and after a cancel; ended tells the two apart.
  std::optional<bool> answer;
  bool ended = false;
};

// The first outcome stands, so a termination signal after OK cannot erase the answer. The loop is
// still null when the dialog ends before it was shown.
void End(ConfigDialog* dialog, std::optional<bool> answer) {
  if (dialog->ended) return;
  dialog->ended = true;
  dialog->answer = answer;
  if (dialog->loop != nullptr) g_main_loop_quit(dialog->loop);
}

// The check box is read at the click, while the widget still exists.
void OnOk(GtkButton*, gpointer data) {
  auto* dialog = static_cast<ConfigDialog*>(data);
  End(dialog, gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(dialog->useMirrors)) != FALSE);
}

void OnCancel(GtkButton*, gpointer dialog) {
  End(static_cast<ConfigDialog*>(dialog), std::nullopt);
}

// Answering TRUE stops GTK from destroying the window itself, which would leave dialog->window
// dangling for the later destroy.
gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer dialog) {
  End(static_cast<ConfigDialog*>(dialog), std::nullopt);
  return TRUE;  // destroyed below, once the loop has ended
}

// Other keys answer FALSE and go on to GTK, which handles Tab and Enter.
gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer dialog) {
  if (event->keyval != GDK_KEY_Escape) return FALSE;
  End(static_cast<ConfigDialog*>(dialog), std::nullopt);
  return TRUE;
}

// May be called again while the pipe stays readable, which End tolerates. Continuing keeps the
// source id valid for the g_source_remove in RunGtkConfigDialog.
gboolean OnTermination(gint, GIOCondition, gpointer dialog) {
  // The pipe stays readable; the watch goes when the dialog does.
  End(static_cast<ConfigDialog*>(dialog), std::nullopt);
  return G_SOURCE_CONTINUE;
}

GtkWidget* Text(const char* text) {
  GtkWidget* label = gtk_label_new(text);
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  return label;
}

// Fills in the widgets the handlers need and connects the signals, but shows nothing, so the
// caller can still set the owner or give up unseen.
void Build(ConfigDialog* dialog, bool useMirrors) {
  dialog->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(dialog->window);
  gtk_window_set_title(window, "Config dialog");
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_modal(window, TRUE);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);

  // The setting and the texts on the left, the buttons on the right.
  GtkWidget* columns = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 24);
  gtk_container_set_border_width(GTK_CONTAINER(columns), 12);
  gtk_container_add(GTK_CONTAINER(window), columns);

  GtkWidget* left = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  dialog->useMirrors = gtk_check_button_new_with_label("Use Mirrors");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(dialog->useMirrors), useMirrors);
  // Enter on the check box means OK, as in a Windows dialog.
  gtk_widget_set_receives_default(dialog->useMirrors, FALSE);
  gtk_box_pack_start(GTK_BOX(left), dialog->useMirrors, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(left), Text("Version 1.0"), FALSE, FALSE, 0);
  GtkWidget* about = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(about), Text("Vorlash Saver"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(about), Text("by Kelm"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(left), about, FALSE, FALSE, 6);
  gtk_box_pack_start(GTK_BOX(left), Text("Discs in a turning mirror"), FALSE, FALSE, 0);

  GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_VERTICAL);
  gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_START);
  gtk_box_set_spacing(GTK_BOX(buttons), 6);
  dialog->ok = gtk_button_new_with_label("OK");
  // Needed before gtk_window_set_default, which takes only a widget that can be the default.
  gtk_widget_set_can_default(dialog->ok, TRUE);
  gtk_widget_set_receives_default(dialog->ok, TRUE);
  GtkWidget* cancel = gtk_button_new_with_label("Cancel");
  // With the focus on Cancel, Enter presses Cancel rather than OK.
  gtk_widget_set_receives_default(cancel, TRUE);
  gtk_container_add(GTK_CONTAINER(buttons), dialog->ok);
  gtk_container_add(GTK_CONTAINER(buttons), cancel);

  gtk_box_pack_start(GTK_BOX(columns), left, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(columns), buttons, FALSE, FALSE, 0);

  // The tab order of the Windows dialog: OK, Cancel, then the box.
  GList* chain = nullptr;
  // The chain orders the direct children of columns; inside buttons, OK comes before Cancel
  // because it was added first. GTK copies the list, so it is freed here.
  chain = g_list_append(chain, buttons);
  chain = g_list_append(chain, left);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_container_set_focus_chain(GTK_CONTAINER(columns), chain);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_list_free(chain);

  gtk_window_set_default(window, dialog->ok);

  g_signal_connect(dialog->ok, "clicked", G_CALLBACK(&OnOk), dialog);
  g_signal_connect(cancel, "clicked", G_CALLBACK(&OnCancel), dialog);
  g_signal_connect(dialog->window, "delete-event", G_CALLBACK(&OnDelete), dialog);
  g_signal_connect(dialog->window, "key-press-event", G_CALLBACK(&OnKeyPress), dialog);
}

// Owner windows belong to other programs; GDK checks that the number names
// a window and answers null when it does not.
GdkWindow* MakeTransient(ConfigDialog* dialog, unsigned long owner) {
  // On success the caller owns a reference to the returned window and must release it. On every
  // null return the dialog has no owner and stays centred on the screen.
  if (owner == 0) return nullptr;
  GdkDisplay* display = gtk_widget_get_display(dialog->window);
  if (!GDK_IS_X11_DISPLAY(display)) return nullptr;
  GdkWindow* foreign = gdk_x11_window_foreign_new_for_display(display, owner);
  if (foreign == nullptr) return nullptr;
  // The dialog has no GdkWindow until it is realized, and the transient hint is set on that window
  // before it is first shown.
  gtk_widget_realize(dialog->window);
  gdk_window_set_transient_for(gtk_widget_get_window(dialog->window), foreign);
  gtk_window_set_position(GTK_WINDOW(dialog->window), GTK_WIN_POS_CENTER_ON_PARENT);
  return foreign;
}

}  // namespace

std::optional<bool> RunGtkConfigDialog(unsigned long owner, bool useMirrors) {
  if (!EnsureGtk()) {
    std::fprintf(stderr, "Error: cannot open the display for the configuration dialog.\n");
    return std::nullopt;
  }
  ConfigDialog dialog;
  Build(&dialog, useMirrors);
  GdkWindow* foreign = MakeTransient(&dialog, owner);

  guint watch = 0;
  // A negative descriptor means there is no pipe to watch.
  if (TerminationWakeFd() >= 0) {
    watch = g_unix_fd_add(TerminationWakeFd(), G_IO_IN, &OnTermination, &dialog);
  }
  // A request that came before the loop is caught here, and the dialog is then never shown.
  if (TerminationRequested()) End(&dialog, std::nullopt);

  if (!dialog.ended) {
    gtk_widget_grab_focus(dialog.ok);
    gtk_widget_show_all(dialog.window);
    gtk_window_present(GTK_WINDOW(dialog.window));
    dialog.loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(dialog.loop);
    g_main_loop_unref(dialog.loop);
    dialog.loop = nullptr;
  }

  // The watch goes before the events are drained: with the pipe still readable, gtk_events_pending
  // would stay true and the loop below would not end.
  if (watch != 0) g_source_remove(watch);
  gtk_widget_destroy(dialog.window);
  if (foreign != nullptr) g_object_unref(foreign);
  while (gtk_events_pending()) gtk_main_iteration();
  // Sends the window's destruction to the server now, as no main loop runs here afterwards to do
  // it.
  gdk_display_flush(gdk_display_get_default());
  return dialog.answer;
}

}  // namespace vorlash
