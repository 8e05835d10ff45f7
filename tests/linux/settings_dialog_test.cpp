// The GTK configuration dialog on a real display (a private Xvfb): its
// layout, its default, Esc, and a failed store shown in the dialog.
#include "platform/x11/gtk_settings_dialog.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/linux/gtk_keys.h"

namespace vorlash {
namespace {

class SettingsDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }

  // Runs the main loop until `done` or five seconds pass.
  static bool SpinUntil(const std::function<bool()>& done) {
    const gint64 end = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (!done() && g_get_monotonic_time() < end) g_main_context_iteration(nullptr, FALSE);
    return done();
  }

  // Geometry of a widget in the dialog's coordinates.
  static GdkRectangle Place(GtkWidget* widget, GtkWidget* window) {
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(widget, window, 0, 0, &x, &y);
    return GdkRectangle{x, y, a.width, a.height};
  }

  // Runs the dialog; `keys` go to it once it is on the screen, one each
  // time the previous one has been handled and `between` holds.
  static std::optional<bool> RunWithKeys(GtkSettingsDialog& dialog, std::vector<guint> keys,
                                         std::function<bool()> between = [] { return true; }) {
    struct Script {
      GtkSettingsDialog* dialog;
      std::vector<guint> keys;
      std::function<bool()> between;
      size_t next = 0;
    } script{&dialog, std::move(keys), std::move(between)};
    const guint source = g_timeout_add(
        20,
        [](gpointer data) -> gboolean {
          auto* s = static_cast<Script*>(data);
          GtkWidget* window = s->dialog->Window();
          if (!gtk_widget_get_mapped(window) ||
              (s->next == 0 && !gtk_widget_is_focus(s->dialog->OkButton())) ||
              s->next >= s->keys.size() || (s->next > 0 && !s->between())) {
            return G_SOURCE_CONTINUE;
          }
          SendKey(window, s->keys[s->next++]);
          return G_SOURCE_CONTINUE;
        },
        &script);
    const std::optional<bool> answer = dialog.Run(0);
    g_source_remove(source);
    // The dialog was still open for every key.
    EXPECT_EQ(script.next, script.keys.size());
    return answer;
  }
};

TEST_F(SettingsDialogTest, CaptionBoxAndButtonsBottomRightInGtkOrderWithOkTheDefault) {
  GtkSettingsDialog dialog(true, nullptr);
  GtkWidget* window = dialog.Window();
  gtk_widget_show_all(window);
  ASSERT_TRUE(SpinUntil([&] { return gtk_widget_get_mapped(window) != FALSE; }));

  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Config dialog");
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(dialog.CheckBox())), "Use Mirrors");
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(dialog.CheckBox())));
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(dialog.OkButton())), "_OK");
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(dialog.CancelButton())), "_Cancel");
  EXPECT_EQ(gtk_window_get_default_widget(GTK_WINDOW(window)), dialog.OkButton());
  EXPECT_FALSE(gtk_widget_get_visible(dialog.ErrorLine()));

  const GdkRectangle box = Place(dialog.CheckBox(), window);
  const GdkRectangle ok = Place(dialog.OkButton(), window);
  const GdkRectangle cancel = Place(dialog.CancelButton(), window);
  const int width = gtk_widget_get_allocated_width(window);
  const int height = gtk_widget_get_allocated_height(window);
  // One row below everything else, Cancel then OK, against the right edge.
  EXPECT_EQ(ok.y, cancel.y);
  EXPECT_GE(ok.y, box.y + box.height);
  EXPECT_LT(cancel.x + cancel.width, ok.x + 1);
  EXPECT_GE(ok.x + ok.width, width - 24) << "OK is not at the right edge";
  EXPECT_GE(ok.y + ok.height, height - 24) << "the buttons are not at the bottom";
}

TEST_F(SettingsDialogTest, EnterIsOkAndStoresTheBoxBeforeClosing) {
  std::vector<bool> stored;
  GtkSettingsDialog dialog(false, [&](bool useMirrors, std::string*) {
    stored.push_back(useMirrors);
    return true;
  });
  EXPECT_EQ(RunWithKeys(dialog, {GDK_KEY_Return}), std::optional<bool>(false));
  EXPECT_EQ(stored, std::vector<bool>{false});
}

TEST_F(SettingsDialogTest, EscCancelsAndStoresNothing) {
  int stores = 0;
  GtkSettingsDialog dialog(true, [&](bool, std::string*) { return ++stores > 0; });
  // A changed box is not kept either.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(dialog.CheckBox()), FALSE);
  EXPECT_EQ(RunWithKeys(dialog, {GDK_KEY_Escape}), std::nullopt);
  EXPECT_EQ(stores, 0);
}

TEST_F(SettingsDialogTest, AFailedStoreIsShownAndTheDialogStaysOpen) {
  int stores = 0;
  GtkSettingsDialog dialog(true, [&](bool, std::string* why) {
    ++stores;
    *why = "/home/user/.config/vorlash-saver is read-only";
    return false;
  });
  // Enter, and once the failure shows, Esc.
  const std::optional<bool> answer = RunWithKeys(dialog, {GDK_KEY_Return, GDK_KEY_Escape}, [&] {
    return gtk_widget_get_visible(dialog.ErrorLine()) != FALSE;
  });
  EXPECT_EQ(answer, std::nullopt);
  EXPECT_EQ(stores, 1);
  EXPECT_TRUE(gtk_widget_get_visible(dialog.ErrorLine()));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(dialog.ErrorLine())),
               "The setting could not be stored: /home/user/.config/vorlash-saver is read-only");
}

}  // namespace
}  // namespace vorlash
