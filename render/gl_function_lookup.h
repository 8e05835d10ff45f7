// How the renderer finds GL entry points beyond OpenGL 1.1: the platform
// answers with the current context's function of that name, or null.
#pragma once

namespace vorlash {

using GlFunctionLookup = void* (*)(const char* name);

}  // namespace vorlash
