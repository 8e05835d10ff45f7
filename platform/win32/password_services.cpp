/*
 * Each call loads its library, looks up one export by name, runs it and frees the library, so no
 * function pointer outlives its module. If the library or the export cannot be had, the check
 * answers true and the change does nothing.
 */
#include "platform/win32/password_services.h"

#include "platform/win32/system_library.h"

namespace vorlash::win32 {

namespace {

using VerifyScreenSavePwdFunction = BOOL(WINAPI*)(HWND);
using PwdChangePasswordFunction = VOID(WINAPI*)(LPCSTR, HWND, UINT, UINT);

}  // namespace

bool IsNtFamily() {
  OSVERSIONINFOA version;
  ZeroMemory(&version, sizeof version);
  // GetVersionExA tells by this size which structure it was given, and fails when it is not set.
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version)) return true;
  return version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

bool PasswordLibraryCheck::Verify() {
  HMODULE library = static_cast<HMODULE>(LoadFromSystemDirectory(library_));
  if (!library) return true;
  const auto verify = reinterpret_cast<VerifyScreenSavePwdFunction>(
      reinterpret_cast<void*>(GetProcAddress(library, "VerifyScreenSavePwd")));
  bool mayClose = true;
  if (verify) {
    // Returns only when the user has answered the system's prompt.
    running_ = true;
    // The prompt handles messages inside this call, so the window's procedure can run meanwhile;
    // it asks Running() and drops the events it would otherwise queue.
    mayClose = verify(window_) != FALSE;
    running_ = false;
  }
  FreeLibrary(library);
  return mayClose;
}

void PasswordLibraryChange::Change(NativeWindow owner) {
  HMODULE library = static_cast<HMODULE>(LoadFromSystemDirectory("MPR.DLL"));
  if (!library) return;
  const auto change = reinterpret_cast<PwdChangePasswordFunction>(
      reinterpret_cast<void*>(GetProcAddress(library, "PwdChangePasswordA")));
  if (change) change("SCRSAVE", reinterpret_cast<HWND>(owner), 0, 0);
  FreeLibrary(library);
}

}  // namespace vorlash::win32
