/* Preloaded into the saver so that two runs draw the very same frames: the
 * saver's monotonic clock advances by a thirtieth of a second at each
 * buffer swap and its calendar stands still, and after swap
 * VORLASH_STOP_AT_SWAP the process stops itself (SIGSTOP) with that frame
 * on the screen. The drivers' own clock readings are left alone. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/auxv.h>
#include <time.h>

static long swaps = 0;

static int FromTheSaver(void* caller) {
  static void* saverBase = NULL;
  Dl_info info;
  if (saverBase == NULL) {
    if (!dladdr((void*)getauxval(AT_PHDR), &info)) return 0;
    saverBase = info.dli_fbase;
  }
  return dladdr(caller, &info) && info.dli_fbase == saverBase;
}

int clock_gettime(clockid_t clock, struct timespec* now) {
  static int (*real)(clockid_t, struct timespec*) = NULL;
  if (real == NULL) real = (int (*)(clockid_t, struct timespec*))dlsym(RTLD_NEXT, "clock_gettime");
  if (clock == CLOCK_MONOTONIC && FromTheSaver(__builtin_return_address(0))) {
    const long long ns = 1000000000000LL + swaps * 33333333LL;
    now->tv_sec = (time_t)(ns / 1000000000LL);
    now->tv_nsec = (long)(ns % 1000000000LL);
    return 0;
  }
  return real(clock, now);
}

time_t time(time_t* now) {
  if (now != NULL) *now = 1798000000;
  return 1798000000;
}

static void Swapped(void) {
  ++swaps;
  const char* stop = getenv("VORLASH_STOP_AT_SWAP");
  if (stop != NULL && swaps == atol(stop)) raise(SIGSTOP);
}

/* Both return once the frame is with the X server. */
unsigned int eglSwapBuffers(void* display, void* surface) {
  unsigned int (*real)(void*, void*) =
      (unsigned int (*)(void*, void*))dlsym(RTLD_NEXT, "eglSwapBuffers");
  const unsigned int swapped = real(display, surface);
  Swapped();
  return swapped;
}

void glXSwapBuffers(void* display, unsigned long drawable) {
  void (*real)(void*, unsigned long) =
      (void (*)(void*, unsigned long))dlsym(RTLD_NEXT, "glXSwapBuffers");
  int (*sync)(void*, int) = (int (*)(void*, int))dlsym(RTLD_DEFAULT, "XSync");
  real(display, drawable);
  if (sync != NULL) sync(display, 0);
  Swapped();
}
