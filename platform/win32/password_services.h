// The system's password libraries, loaded from the system directory when
// the saver needs them and freed right after.
#pragma once

#include "platform/platform.h"
#include "platform/win32/win32_headers.h"

namespace vorlash::win32 {

// Whether the system is of the NT family, where the system checks the
// password itself; a system that cannot say counts as NT.
bool IsNtFamily();

// VerifyScreenSavePwd of PASSWORD.CPL over the saver's window. A missing
// library or function lets the saver close.
class PasswordLibraryCheck : public PasswordCheck {
 public:
  // library: the file name in the system directory.
  explicit PasswordLibraryCheck(const HWND& window, const char* library = "PASSWORD.CPL")
      : window_(window), library_(library) {}
  bool Verify() override;
  // True while the prompt is up.
  bool Running() const { return running_; }

 private:
  const HWND& window_;
  const char* library_;
  bool running_ = false;
};

// PwdChangePasswordA of MPR.DLL for the "SCRSAVE" provider.
class PasswordLibraryChange : public PasswordChange {
 public:
  void Change(NativeWindow owner) override;
};

}  // namespace vorlash::win32
