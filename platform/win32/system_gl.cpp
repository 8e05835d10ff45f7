#include "platform/win32/system_gl.h"

#include <cstdint>

#include "platform/win32/system_library.h"
#include "platform/win32/win32_headers.h"

#include <delayimp.h>

// The delay-import descriptors of the two libraries (cmake/DelayImports.cmake
// names them) and the runtime's helper that resolves one import slot.
extern "C" const ImgDelayDescr g_openglImports __asm__(
    "__DELAY_IMPORT_DESCRIPTOR_libopengl32_delayed_a");
extern "C" const ImgDelayDescr g_gluImports __asm__(
    "__DELAY_IMPORT_DESCRIPTOR_libglu32_delayed_a");
extern "C" FARPROC WINAPI __delayLoadHelper2(PCImgDelayDescr descriptor, FARPROC* slot);
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace vorlash::win32 {

namespace {

// The helper asks before it loads a delay-imported DLL. Answering a module
// means it never searches by name; when the system's copy cannot be loaded
// the answer is the program itself, whose missing exports then fail the GL
// call, rather than a same-named DLL from anywhere else.
FARPROC WINAPI LoadFromSystemFolder(unsigned notification, PDelayLoadInfo info) {
  if (notification != dliNotePreLoadLibrary || info == nullptr) return nullptr;
  HMODULE module = static_cast<HMODULE>(LoadFromSystemDirectory(info->szDll));
  if (module == nullptr) module = GetModuleHandleA(nullptr);
  return reinterpret_cast<FARPROC>(module);
}

// Resolves every import slot of one DLL now. The x86_64 stub that resolves
// a slot on its first call does not keep the floating-point argument
// registers, so a first glClearDepth(1.0) would arrive as garbage.
void BindAll(const ImgDelayDescr& descriptor) {
  unsigned char* base = reinterpret_cast<unsigned char*>(&__ImageBase);
  FARPROC* slot = reinterpret_cast<FARPROC*>(base + descriptor.rvaIAT);
  const IMAGE_THUNK_DATA* name = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + descriptor.rvaINT);
  for (; name->u1.AddressOfData != 0; ++name, ++slot) __delayLoadHelper2(&descriptor, slot);
}

}  // namespace

void LoadSystemGlLibraries() {
  __pfnDliNotifyHook2 = &LoadFromSystemFolder;
  // Kept for the life of the process; loaded modules are then matched by
  // name, so GDI and glu32 get these too.
  LoadFromSystemDirectory("opengl32.dll");
  LoadFromSystemDirectory("glu32.dll");
  BindAll(g_openglImports);
  BindAll(g_gluImports);
}

void* SystemGlFunction(const char* name) {
  return UsableGlAddress(reinterpret_cast<intptr_t>(wglGetProcAddress(name)));
}

void* UsableGlAddress(intptr_t address) {
  if (address >= -1 && address <= 3) return nullptr;
  return reinterpret_cast<void*>(address);
}

}  // namespace vorlash::win32
