// The screen saver's entry: keep the module instance, install the resource
// lookup, and run the host.
#include "host/kaleido_binding.h"
#include "host/startup.h"
#include "platform/win32/module_resources.h"
#include "platform/win32/system_gl.h"
#include "platform/win32/win32_headers.h"
#include "platform/win32/win32_platform.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*arguments*/,
                   int showCommand) {
  vorlash::win32::LoadSystemGlLibraries();
  // The argument text is not used: the host parses GetCommandLineA.
  vorlash::win32::SetModuleInstance(instance);
  vorlash::SetResourceLookup(&vorlash::win32::FindModuleResource);
  vorlash::win32::Win32Platform platform(instance, showCommand);
  return vorlash::SaverMain(platform, &vorlash::CreateKaleidoFrameRenderer);
}
