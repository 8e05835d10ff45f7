// vorlash-saver-gtk.so as the executable uses it, on a real display (a
// private Xvfb): loaded with dlopen and given a host of the test's own, whose
// termination flag and wake pipe each test sets. The dialog's answers and
// stores, its end on a termination signal, and the error box.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/gtk_module.h"
#include "platform/x11/x11_platform.h"
#include "tests/linux/gtk_keys.h"
#include "tests/support/no_settings.h"

namespace vorlash {
namespace {

// The host's side, as the test sets it.
bool g_terminated = false;
int g_wakePipe[2] = {-1, -1};
int TerminationRequestedForTest() { return g_terminated ? 1 : 0; }
void KeepXHandlers() {}
VorlashGtkHost g_host{-1, &TerminationRequestedForTest, &KeepXHandlers};

// The module's top-level window with this title, while it is on the screen.
GtkWidget* MappedWindow(const char* title) {
  GList* all = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* l = all; l != nullptr; l = l->next) {
    GtkWidget* window = GTK_WIDGET(l->data);
    if (gtk_widget_get_mapped(window) &&
        g_strcmp0(gtk_window_get_title(GTK_WINDOW(window)), title) == 0) {
      found = window;
    }
  }
  g_list_free(all);
  return found;
}

// The text of the dialog's visible error line, if one shows.
std::string ErrorLineText(GtkWidget* widget) {
  if (GTK_IS_LABEL(widget) && gtk_widget_get_visible(widget) &&
      gtk_style_context_has_class(gtk_widget_get_style_context(widget), GTK_STYLE_CLASS_ERROR)) {
    return gtk_label_get_text(GTK_LABEL(widget));
  }
  std::string text;
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* l = children; l != nullptr && text.empty(); l = l->next) {
      text = ErrorLineText(GTK_WIDGET(l->data));
    }
    g_list_free(children);
  }
  return text;
}

// One step of a script: once `ready` holds for the window, `act` on it.
struct Step {
  std::function<bool(GtkWidget*)> ready;
  std::function<void(GtkWidget*)> act;
};

bool OkFocused(GtkWidget* window) {
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
  return GTK_IS_BUTTON(focus) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(focus)), "_OK") == 0;
}
bool ErrorShown(GtkWidget* window) { return !ErrorLineText(window).empty(); }
bool Always(GtkWidget*) { return true; }
std::function<void(GtkWidget*)> Key(guint keyval) {
  return [keyval](GtkWidget* window) { SendKey(window, keyval); };
}
void Terminate(GtkWidget*) {
  g_terminated = true;
  const char byte = 1;
  ASSERT_EQ(write(g_wakePipe[1], &byte, 1), 1);
}

// Runs `call` (which shows the window titled `title`) with the steps taken
// in turn while it is on the screen; answers how many were taken. A window
// still up ten seconds on is a failure, closed so that the test ends.
size_t RunScript(const char* title, std::vector<Step> steps, const std::function<void()>& call) {
  struct Script {
    const char* title;
    std::vector<Step> steps;
    gint64 giveUp;
    size_t next = 0;
  } script{title, std::move(steps), g_get_monotonic_time() + 10 * G_USEC_PER_SEC};
  const guint source = g_timeout_add(
      20,
      [](gpointer data) -> gboolean {
        auto* s = static_cast<Script*>(data);
        GtkWidget* window = MappedWindow(s->title);
        if (window != nullptr && s->next < s->steps.size() && s->steps[s->next].ready(window)) {
          s->steps[s->next++].act(window);
        } else if (g_get_monotonic_time() > s->giveUp) {
          ADD_FAILURE() << "a window is still up ten seconds on";
          s->giveUp = G_MAXINT64;
          GList* all = gtk_window_list_toplevels();
          for (GList* l = all; l != nullptr; l = l->next) gtk_window_close(GTK_WINDOW(l->data));
          g_list_free(all);
        }
        return G_SOURCE_CONTINUE;
      },
      &script);
  call();
  g_source_remove(source);
  return script.next;
}

class GtkModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_terminated = false;
    ASSERT_EQ(pipe2(g_wakePipe, O_CLOEXEC | O_NONBLOCK), 0);
    g_host.terminationWakeFd = g_wakePipe[0];
    const char* const path = std::getenv("VORLASH_GTK_MODULE");
    ASSERT_NE(path, nullptr) << "VORLASH_GTK_MODULE must name vorlash-saver-gtk.so";
    static void* const handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    const auto entry = reinterpret_cast<VorlashGtkEntry>(dlsym(handle, VORLASH_GTK_ENTRY));
    ASSERT_NE(entry, nullptr);
    module_ = entry(&g_host);
    ASSERT_NE(module_, nullptr);
  }

  void TearDown() override {
    close(g_wakePipe[0]);
    close(g_wakePipe[1]);
  }

  // The dialog through the module: its answer, *chosen if it was set, each
  // choice handed to the store (which answers `keep`), and the steps taken.
  // Choices are C booleans, read as zero or not as the executable does.
  struct Run {
    int answer = -2;
    std::optional<bool> chosen;
    std::vector<bool> stored;
    size_t steps = 0;
  };
  Run RunDialog(bool useMirrors, std::vector<Step> steps, bool keep = true) {
    Run run;
    constexpr int kUntouched = -7;
    int chosen = kUntouched;
    struct Store {
      Run* run;
      bool keep;
    } store{&run, keep};
    run.steps = RunScript("Config dialog", std::move(steps), [&] {
      run.answer = module_->runConfigDialog(
          0, useMirrors ? 1 : 0,
          [](void* context, int choice, char* why, size_t size) -> int {
            auto* s = static_cast<Store*>(context);
            s->run->stored.push_back(choice != 0);
            if (s->keep) return 1;
            std::snprintf(why, size, "%s", "Permission denied");
            return 0;
          },
          &store, &chosen);
    });
    if (chosen != kUntouched) run.chosen = chosen != 0;
    return run;
  }

  const VorlashGtkModule* module_ = nullptr;
};

TEST_F(GtkModuleTest, OkAnswersTheStoredChoiceAndACancelAnswersNothing) {
  struct Case {
    const char* what;
    bool useMirrors;
    std::vector<guint> keys;
    int answer;
    std::optional<bool> chosen;
    std::vector<bool> stored;
  };
  const Case cases[] = {
      {"Enter, box checked", true, {GDK_KEY_Return}, 1, true, {true}},
      {"Enter, box unchecked", false, {GDK_KEY_Return}, 1, false, {false}},
      {"Esc", true, {GDK_KEY_Escape}, 0, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Step> steps;
    for (guint key : c.keys) steps.push_back({steps.empty() ? &OkFocused : &Always, Key(key)});
    const Run run = RunDialog(c.useMirrors, steps);
    EXPECT_EQ(run.steps, c.keys.size());
    EXPECT_EQ(run.answer, c.answer);
    EXPECT_EQ(run.chosen, c.chosen);
    EXPECT_EQ(run.stored, c.stored);
  }
}

TEST_F(GtkModuleTest, AFailedStoreShowsItsReasonAndTheDialogStaysOpen) {
  std::string shown;
  const Run run = RunDialog(
      true,
      {{&OkFocused, Key(GDK_KEY_Return)},
       {&ErrorShown, [&](GtkWidget* window) {
          shown = ErrorLineText(window);
          SendKey(window, GDK_KEY_Escape);
        }}},
      false);
  EXPECT_EQ(run.steps, 2u);
  EXPECT_EQ(shown, "The setting could not be stored: Permission denied");
  EXPECT_EQ(run.answer, 0);
  EXPECT_EQ(run.stored, std::vector<bool>{true});
}

// The executable's side, which loads the module from beside itself (this
// test lies beside it in the build folder): a store's failure shows the
// reason the store itself gives, and a store that gives none shows none,
// whatever the error number holds by then (GTK's main loop and any call
// after the store's own may leave anything there).
TEST_F(GtkModuleTest, TheSaverShowsTheStoresOwnReason) {
  NoSettings settings;
  const char* argv[] = {"vorlash-saver", "/c"};
  X11Platform platform(2, argv, settings);
  struct Case {
    const char* what;
    const char* reason;  // what the store says
    const char* shown;
  } cases[] = {
      {"a reason", "/home/u/settings.reg is a named pipe, not a file",
       "The setting could not be stored: /home/u/settings.reg is a named pipe, not a file"},
      {"no reason", "", "The setting could not be stored."},
  };
  for (const Case& c : cases) {
    std::string shown;
    int stores = 0;
    const size_t steps = RunScript(
        "Config dialog",
        {{&OkFocused, Key(GDK_KEY_Return)},
         {&ErrorShown, [&](GtkWidget* window) {
            shown = ErrorLineText(window);
            SendKey(window, GDK_KEY_Escape);
          }}},
        [&] {
          EXPECT_EQ(platform.RunConfigDialog(kNoWindow, true,
                                             [&](bool) {
                                               ++stores;
                                               settings.failure = c.reason;
                                               errno = ENOENT;  // stale, from some other call
                                               return false;
                                             }),
                    std::nullopt)
              << c.what;
        });
    EXPECT_EQ(steps, 2u) << c.what;
    EXPECT_EQ(stores, 1) << c.what;
    EXPECT_EQ(shown, c.shown) << c.what;
  }
}

TEST_F(GtkModuleTest, ATerminationSignalWhileTheDialogIsUpEndsItAsCancel) {
  const Run run = RunDialog(true, {{&OkFocused, &Terminate}});
  EXPECT_EQ(run.steps, 1u);
  EXPECT_EQ(run.answer, 0);
  EXPECT_EQ(run.chosen, std::nullopt);
  EXPECT_TRUE(run.stored.empty());
}

TEST_F(GtkModuleTest, TheErrorBoxShowsItsTextUnderItsCaptionUntilOk) {
  // A percent sign is text, not a format.
  const char* const text = "ChoosePixelFormat() failed: 100% of the visuals refused";
  gchar* shown = nullptr;
  const size_t steps = RunScript("Error", {{&Always, [&](GtkWidget* box) {
                                              g_object_get(box, "text", &shown, nullptr);
                                              SendKey(box, GDK_KEY_Return);
                                            }}},
                                 [&] { module_->showErrorBox(text, "Error"); });
  EXPECT_EQ(steps, 1u);
  EXPECT_STREQ(shown, text);
  g_free(shown);
  EXPECT_EQ(MappedWindow("Error"), nullptr) << "the box is still on the screen after OK";
}

}  // namespace
}  // namespace vorlash
