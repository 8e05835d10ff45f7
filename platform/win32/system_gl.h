// opengl32.dll and glu32.dll only from the system folder.
#pragma once

#include <cstdint>

namespace vorlash::win32 {

// Loads both from the system folder by full path and makes the delay-import
// helper use those for every later GL call. Call first thing: GDI's pixel
// format calls load opengl32.dll by bare name when it is not loaded yet,
// which would search the program's own folder first.
void LoadSystemGlLibraries();

// wglGetProcAddress for the current context, null for a function it lacks.
void* SystemGlFunction(const char* name);

// wglGetProcAddress's answer as a function's address: null where it stands
// for none, which some drivers say with a small number, or -1.
void* UsableGlAddress(intptr_t address);

}  // namespace vorlash::win32
