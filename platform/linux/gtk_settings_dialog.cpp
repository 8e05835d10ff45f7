#include "platform/linux/gtk_settings_dialog.h"

#include <algorithm>

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include "platform/linux/termination_signal.h"

namespace vorlash {

namespace {

GtkWidget* Line(const char* text) {
  GtkWidget* label = gtk_label_new(text);
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  return label;
}

gboolean CancelOnTermination(gint, GIOCondition, gpointer dialog) {
  // The pipe stays readable; the watch goes when the dialog does.
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  return G_SOURCE_CONTINUE;
}

// A window manager puts a dialog over its owner; without one nothing does,
// and it would open in the corner of the screen. Then it is centred on the
// owner's inside, as the window manager would, kept on the owner's monitor.
void CentreOnOwnerWithoutWindowManager(GtkWidget* window, unsigned long owner) {
  GdkDisplay* display = gtk_widget_get_display(window);
  GdkScreen* screen = gtk_widget_get_screen(window);
  if (!GDK_IS_X11_SCREEN(screen) ||
      g_strcmp0(gdk_x11_screen_get_window_manager_name(screen), "unknown") != 0) {
    return;
  }
  // Where the owner is on the screen: it may be any window, a child too.
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  XWindowAttributes attributes{};
  int x = 0, y = 0;
  Window child = 0;
  gdk_x11_display_error_trap_push(display);
  const bool found = XGetWindowAttributes(xdisplay, owner, &attributes) != 0 &&
                     XTranslateCoordinates(xdisplay, owner, attributes.root, 0, 0, &x, &y,
                                           &child) != 0;
  if (gdk_x11_display_error_trap_pop(display) != 0 || !found) return;

  GtkRequisition size{};
  gtk_widget_get_preferred_size(window, nullptr, &size);
  int left = x + (attributes.width - size.width) / 2;
  int top = y + (attributes.height - size.height) / 2;
  GdkMonitor* monitor =
      gdk_display_get_monitor_at_point(display, x + attributes.width / 2, y + attributes.height / 2);
  if (monitor != nullptr) {
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    left = std::max(area.x, std::min(left, area.x + area.width - size.width));
    top = std::max(area.y, std::min(top, area.y + area.height - size.height));
  }
  gtk_window_move(GTK_WINDOW(window), left, top);
}

// Owner windows belong to other programs; GDK checks that the number names
// a window and answers null when it does not.
GdkWindow* MakeTransient(GtkWidget* window, unsigned long owner) {
  if (owner == 0) return nullptr;
  GdkDisplay* display = gtk_widget_get_display(window);
  if (!GDK_IS_X11_DISPLAY(display)) return nullptr;
  GdkWindow* foreign = gdk_x11_window_foreign_new_for_display(display, owner);
  if (foreign == nullptr) return nullptr;
  gtk_widget_realize(window);
  gdk_window_set_transient_for(gtk_widget_get_window(window), foreign);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER_ON_PARENT);
  CentreOnOwnerWithoutWindowManager(window, owner);
  return foreign;
}

}  // namespace

GtkSettingsDialog::GtkSettingsDialog(bool useMirrors, StoreChoice store)
    : store_(std::move(store)) {
  // The buttons go to the action area at the bottom, never a header bar.
  window_ = gtk_dialog_new();
  g_object_ref_sink(window_);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, "Config dialog");
  gtk_window_set_modal(window, TRUE);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);

  // Added in GTK's order: the affirmative button last, at the right.
  GtkDialog* dialog = GTK_DIALOG(window_);
  cancel_ = gtk_dialog_add_button(dialog, "_Cancel", GTK_RESPONSE_CANCEL);
  ok_ = gtk_dialog_add_button(dialog, "_OK", GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(dialog, GTK_RESPONSE_OK);

  GtkWidget* content = gtk_dialog_get_content_area(dialog);
  gtk_container_set_border_width(GTK_CONTAINER(content), 12);
  gtk_box_set_spacing(GTK_BOX(content), 6);
  checkBox_ = gtk_check_button_new_with_label("Use Mirrors");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(checkBox_), useMirrors);
  // Enter on the box is OK, not a toggle: the box does not take the default.
  gtk_widget_set_receives_default(checkBox_, FALSE);
  gtk_box_pack_start(GTK_BOX(content), checkBox_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(content), Line("Version 1.0"), FALSE, FALSE, 6);
  gtk_box_pack_start(GTK_BOX(content), Line("Code: Kelm"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(content), Line("Art: Kelm"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(content), Line("Kaleidoscope saver"), FALSE, FALSE, 0);

  errorLine_ = Line("");
  gtk_label_set_line_wrap(GTK_LABEL(errorLine_), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(errorLine_), 40);
  gtk_style_context_add_class(gtk_widget_get_style_context(errorLine_), GTK_STYLE_CLASS_ERROR);
  gtk_widget_set_no_show_all(errorLine_, TRUE);
  gtk_box_pack_start(GTK_BOX(content), errorLine_, FALSE, FALSE, 6);
}

GtkSettingsDialog::~GtkSettingsDialog() {
  gtk_widget_destroy(window_);
  g_object_unref(window_);
  while (gtk_events_pending()) gtk_main_iteration();
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
}

bool GtkSettingsDialog::Respond(int response) {
  if (ended_) return true;
  if (response != GTK_RESPONSE_OK) {
    answer_.reset();
    ended_ = true;
    return true;
  }
  const bool useMirrors = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(checkBox_)) != FALSE;
  std::string why;
  if (store_ && !store_(useMirrors, &why)) {
    const std::string text = "The setting could not be stored" + (why.empty() ? "." : ": " + why);
    gtk_label_set_text(GTK_LABEL(errorLine_), text.c_str());
    gtk_widget_show(errorLine_);
    return false;
  }
  answer_ = useMirrors;
  ended_ = true;
  return true;
}

std::optional<bool> GtkSettingsDialog::Run(unsigned long owner) {
  // Its controls shown first, so that the dialog knows its size before it
  // is placed.
  gtk_widget_show_all(gtk_bin_get_child(GTK_BIN(window_)));
  GdkWindow* foreign = MakeTransient(window_, owner);
  guint watch = 0;
  if (TerminationWakeFd() >= 0) {
    watch = g_unix_fd_add(TerminationWakeFd(), G_IO_IN, &CancelOnTermination, window_);
  }
  if (TerminationRequested()) Respond(GTK_RESPONSE_CANCEL);
  if (!ended_) {
    gtk_widget_show_all(window_);
    // As on Windows, OK has the focus first; Tab leads on to the box.
    gtk_widget_grab_focus(ok_);
    gtk_window_present(GTK_WINDOW(window_));
  }
  while (!ended_) Respond(gtk_dialog_run(GTK_DIALOG(window_)));
  if (watch != 0) g_source_remove(watch);
  gtk_widget_hide(window_);
  if (foreign != nullptr) g_object_unref(foreign);
  return answer_;
}

}  // namespace vorlash
