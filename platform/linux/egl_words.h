// What EGL's strings say, for both window systems' EGL set-up.
#pragma once

namespace vorlash {

// Whether EGL of this version, offering these client APIs (the
// EGL_CLIENT_APIS string), can make a desktop OpenGL context: that needs
// EGL 1.4.
bool EglOffersDesktopGl(int major, int minor, const char* clientApis);

// Whether the space-separated list (an extension or API string) holds the
// word; a null list holds nothing.
bool HasWord(const char* list, const char* word);

}  // namespace vorlash
