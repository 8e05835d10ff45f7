// The GTK configuration dialog on a real display (a private Xvfb): its
// layout and lines, its default, Esc, and a failed store shown in the dialog.
#include "platform/linux/gtk_settings_dialog.h"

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

  // The rows on the screen, top to bottom: the box, the lines, the error
  // line while it shows, the buttons; and the space between each and the next.
  static std::vector<GtkWidget*> Rows(const GtkSettingsDialog& dialog) {
    std::vector<GtkWidget*> rows;
    GtkWidget* content = gtk_widget_get_parent(dialog.CheckBox());
    GList* children = gtk_container_get_children(GTK_CONTAINER(content));
    for (GList* l = children; l != nullptr; l = l->next) {
      if (gtk_widget_get_visible(GTK_WIDGET(l->data))) rows.push_back(GTK_WIDGET(l->data));
    }
    g_list_free(children);
    return rows;
  }
  static std::vector<int> Gaps(const std::vector<GtkWidget*>& rows, GtkWidget* window) {
    std::vector<int> gaps;
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
      const GdkRectangle above = Place(rows[i], window), below = Place(rows[i + 1], window);
      gaps.push_back(below.y - (above.y + above.height));
    }
    return gaps;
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

TEST_F(SettingsDialogTest, VersionAndCreditLinesFlushLeftUnderTheBoxWithRoomAround) {
  GtkSettingsDialog dialog(true, nullptr);
  GtkWidget* window = dialog.Window();
  gtk_widget_show_all(window);
  ASSERT_TRUE(SpinUntil([&] { return gtk_widget_get_mapped(window) != FALSE; }));

  const std::vector<GtkWidget*> rows = Rows(dialog);
  std::vector<std::string> lines;
  for (GtkWidget* row : rows) {
    if (!GTK_IS_LABEL(row)) continue;
    lines.push_back(gtk_label_get_text(GTK_LABEL(row)));
    // The text starts where its row does, under the box's left edge.
    int textX = 0;
    gtk_label_get_layout_offsets(GTK_LABEL(row), &textX, nullptr);
    GtkAllocation a;
    gtk_widget_get_allocation(row, &a);
    EXPECT_EQ(textX, a.x) << lines.back() << " is not flush left";
    EXPECT_EQ(Place(row, window).x, Place(dialog.CheckBox(), window).x) << lines.back();
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"Version 1.0", "Code: Kelm", "Art: Kelm",
                                             "Kaleidoscope saver"}));
  ASSERT_EQ(rows.size(), 6u);
  ASSERT_EQ(rows.front(), dialog.CheckBox());

  // No row touches the next; the version line stands further apart from
  // the box and the credits than the credits from each other.
  const std::vector<int> gaps = Gaps(rows, window);
  for (size_t i = 0; i < gaps.size(); ++i) {
    EXPECT_GT(gaps[i], 0) << "row " << i << " touches the next";
  }
  EXPECT_GT(gaps[0], gaps[2]) << "the version line is not set apart from the box";
  EXPECT_GT(gaps[1], gaps[2]) << "the version line is not set apart from the credits";

  // Around it all, at least as much room as between two lines.
  const GdkRectangle box = Place(dialog.CheckBox(), window);
  const GdkRectangle ok = Place(dialog.OkButton(), window);
  EXPECT_GE(box.x, gaps[2]) << "left";
  EXPECT_GE(box.y, gaps[2]) << "top";
  EXPECT_GE(gtk_widget_get_allocated_width(window) - (ok.x + ok.width), gaps[2]) << "right";
  EXPECT_GE(gtk_widget_get_allocated_height(window) - (ok.y + ok.height), gaps[2]) << "bottom";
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
  std::vector<GtkWidget*> rows;
  std::vector<int> gaps;
  const std::optional<bool> answer = RunWithKeys(dialog, {GDK_KEY_Return, GDK_KEY_Escape}, [&] {
    if (gtk_widget_get_allocated_height(dialog.ErrorLine()) <= 1) return false;
    rows = Rows(dialog);
    gaps = Gaps(rows, dialog.Window());
    return true;
  });
  EXPECT_EQ(answer, std::nullopt);
  EXPECT_EQ(stores, 1);
  EXPECT_TRUE(gtk_widget_get_visible(dialog.ErrorLine()));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(dialog.ErrorLine())),
               "The setting could not be stored: /home/user/.config/vorlash-saver is read-only");
  // Under the credits, set apart from them as the version line is, and
  // wrapped rather than widening the dialog to the reason's length.
  ASSERT_EQ(rows.size(), 7u);
  ASSERT_EQ(rows[5], dialog.ErrorLine());
  EXPECT_GT(gaps[4], gaps[3]) << "the error line is not set apart from the credits";
  EXPECT_GE(Place(rows[5], dialog.Window()).height, 2 * Place(rows[4], dialog.Window()).height)
      << "the error line is not wrapped";
}

}  // namespace
}  // namespace vorlash
