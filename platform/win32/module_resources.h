// The program's own RT_RCDATA resources, found in the module that start-up
// keeps; installed as the textures' resource lookup.
#pragma once

#include "textures/resource_lookup.h"

namespace vorlash::win32 {

// The module instance handed to WinMain, kept for the window class, the
// dialog and the resources.
void SetModuleInstance(void* instance);
void* ModuleInstance();

bool FindModuleResource(const char* name, ResourceBytes* out);

}  // namespace vorlash::win32
