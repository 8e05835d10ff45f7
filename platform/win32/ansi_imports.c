/* The i686 .scr must load and run on Windows 95/98/ME, whose kernel32 has no
 * working wide-character versions of these three calls. The static runtimes
 * (libgcc's unwinder and thread support, the C runtime's locale and random
 * helpers) import them; here their import slots point at ANSI stand-ins, so
 * the linker takes these and the .scr imports only the ANSI calls. Every
 * caller passes a plain ASCII module name or no name at all. */
#include <windows.h>

/* An ASCII copy of a wide module name; anything wider is refused. */
static int NarrowName(LPCWSTR wide, char* narrow, size_t size) {
  size_t i = 0;
  for (; wide[i] != 0; ++i) {
    if (i + 1 >= size || wide[i] > 0x7f) return 0;
    narrow[i] = (char)wide[i];
  }
  narrow[i] = '\0';
  return 1;
}

static HANDLE WINAPI CreateSemaphoreAnsi(LPSECURITY_ATTRIBUTES attributes, LONG initial,
                                         LONG maximum, LPCWSTR name) {
  char narrow[MAX_PATH];
  if (name == NULL) return CreateSemaphoreA(attributes, initial, maximum, NULL);
  if (!NarrowName(name, narrow, sizeof narrow)) {
    SetLastError(ERROR_INVALID_NAME);
    return NULL;
  }
  return CreateSemaphoreA(attributes, initial, maximum, narrow);
}

static HMODULE WINAPI GetModuleHandleAnsi(LPCWSTR name) {
  char narrow[MAX_PATH];
  if (name == NULL) return GetModuleHandleA(NULL);
  if (!NarrowName(name, narrow, sizeof narrow)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return NULL;
  }
  return GetModuleHandleA(narrow);
}

static HMODULE WINAPI LoadLibraryAnsi(LPCWSTR name) {
  char narrow[MAX_PATH];
  if (name == NULL || !NarrowName(name, narrow, sizeof narrow)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return NULL;
  }
  return LoadLibraryA(narrow);
}

/* The import slots, under the names the import libraries give them. */
HANDLE(WINAPI* const CreateSemaphoreSlot)(LPSECURITY_ATTRIBUTES, LONG, LONG, LPCWSTR)
    __asm__("__imp__CreateSemaphoreW@16") = CreateSemaphoreAnsi;
HMODULE(WINAPI* const GetModuleHandleSlot)(LPCWSTR)
    __asm__("__imp__GetModuleHandleW@4") = GetModuleHandleAnsi;
HMODULE(WINAPI* const LoadLibrarySlot)(LPCWSTR)
    __asm__("__imp__LoadLibraryW@4") = LoadLibraryAnsi;
