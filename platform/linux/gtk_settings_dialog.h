// The configuration dialog as a GTK dialog: the caption "Config dialog",
// the one check box "Use Mirrors" with the version and credit lines, and
// Cancel and OK at the bottom right in GTK's order, OK the default. Esc
// and the title bar's close cancel. OK stores the choice while the dialog
// is still open, so that a failure is shown in it instead of closing as
// if the setting had been kept.
#pragma once

#include <functional>
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace vorlash {

// Stores the box's state; on failure answers false and says why in *why.
using StoreChoice = std::function<bool(bool useMirrors, std::string* why)>;

class GtkSettingsDialog {
 public:
  // Builds the dialog, not yet shown; GTK must be initialised.
  GtkSettingsDialog(bool useMirrors, StoreChoice store);
  ~GtkSettingsDialog();
  GtkSettingsDialog(const GtkSettingsDialog&) = delete;
  GtkSettingsDialog& operator=(const GtkSettingsDialog&) = delete;

  // Shows it modally, transient for the X window owner (0: none; a number
  // that names no window is ignored), until it ends: the stored choice
  // after OK, nothing after Cancel, Esc, the title bar's close or a
  // termination signal.
  std::optional<bool> Run(unsigned long owner);

  // One response as Run takes it (a GtkResponseType); true once the
  // dialog has ended. For the tests, which drive it without Run.
  bool Respond(int response);

  GtkWidget* Window() const { return window_; }
  GtkWidget* CheckBox() const { return checkBox_; }
  GtkWidget* OkButton() const { return ok_; }
  GtkWidget* CancelButton() const { return cancel_; }
  // The line that tells of a failed store; hidden until one happens.
  GtkWidget* ErrorLine() const { return errorLine_; }

 private:
  StoreChoice store_;
  GtkWidget* window_ = nullptr;
  GtkWidget* checkBox_ = nullptr;
  GtkWidget* ok_ = nullptr;
  GtkWidget* cancel_ = nullptr;
  GtkWidget* errorLine_ = nullptr;
  std::optional<bool> answer_;
  bool ended_ = false;
};

}  // namespace vorlash
