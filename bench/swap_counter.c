/* Counts the frames a GL program shows, from outside the program: preloaded
 * (LD_PRELOAD), it stands in for glXSwapBuffers and eglSwapBuffers (some
 * programs reach GL through EGL even on X), counts each call and passes it
 * on. It also notes when the program last gave GL a texture image
 * (glTexImage2D) and the first swap after that, for the first frame that
 * shows every texture. The counts live in a small shared file named by
 * VORLASH_SWAP_COUNTER_FILE, so that the benchmark can read them while the
 * program runs and after it has been killed. Without that variable it only
 * passes the calls on.
 *
 * With VORLASH_BENCH_CALENDAR_START set to a number of seconds, time()
 * answers that second at load and runs on from there with the monotonic
 * clock: a program that seeds its random choices from the calendar then
 * draws the same content in every run, so runs can be compared. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

/* The file's layout, eight-byte fields: what scripts/bench reads. */
#define SWAP_RING 8192
struct SwapCounts {
  uint64_t swaps;
  int64_t firstSwapRealtimeNs; /* CLOCK_REALTIME, comparable with date +%s%N */
  int64_t lastSwapRealtimeNs;
  int64_t loadedRealtimeNs; /* when this library was loaded into the program */
  /* CLOCK_MONOTONIC time at which swap number n returned, at [n % SWAP_RING],
   * for the spread of frame intervals. */
  int64_t swapMonotonicNs[SWAP_RING];
  /* When a texture image was last given to GL (glTexImage2D), and the first
   * swap after it: the first frame that shows every texture loaded so far. */
  int64_t lastTextureRealtimeNs;
  int64_t firstSwapAfterTextureRealtimeNs;
};

typedef void (*SwapFunction)(void* display, unsigned long drawable);
typedef unsigned int (*EglSwapFunction)(void* display, void* surface);
typedef void* (*ProcAddressFunction)(const unsigned char* name);

static struct SwapCounts* counts;
static SwapFunction realSwap;
static EglSwapFunction realEglSwap;

static int64_t RealtimeNs(void) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
}

static int calendarPinned;
static int64_t calendarStart;   /* the second time() answers at load */
static int64_t loadMonotonicNs;

static int64_t MonotonicNs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
}

static void PinCalendar(void) {
  const char* start = getenv("VORLASH_BENCH_CALENDAR_START");
  if (start == NULL || start[0] == '\0') return;
  char* end = NULL;
  const long long seconds = strtoll(start, &end, 10);
  if (end == start || *end != '\0' || seconds < 0) return;
  calendarStart = seconds;
  loadMonotonicNs = MonotonicNs();
  calendarPinned = 1;
  unsetenv("VORLASH_BENCH_CALENDAR_START");
}

time_t time(time_t* out) {
  time_t now;
  if (calendarPinned) {
    now = (time_t)(calendarStart + (MonotonicNs() - loadMonotonicNs) / 1000000000);
  } else {
    struct timespec real;
    clock_gettime(CLOCK_REALTIME, &real);
    now = real.tv_sec;
  }
  if (out != NULL) *out = now;
  return now;
}

__attribute__((constructor)) static void OpenCounts(void) {
  PinCalendar();
  const char* path = getenv("VORLASH_SWAP_COUNTER_FILE");
  if (path == NULL || path[0] == '\0') return;
  int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (ftruncate(fd, sizeof(struct SwapCounts)) == 0) {
    void* mapping =
        mmap(NULL, sizeof(struct SwapCounts), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapping != MAP_FAILED) {
      counts = mapping;
      memset(counts, 0, sizeof *counts);
      counts->loadedRealtimeNs = RealtimeNs();
    }
  }
  close(fd);
  /* Children (a helper the program starts) count nothing of their own. */
  unsetenv("VORLASH_SWAP_COUNTER_FILE");
}

static void CountSwap(void) {
  if (counts == NULL) return;
  const int64_t now = RealtimeNs();
  struct timespec mono;
  clock_gettime(CLOCK_MONOTONIC, &mono);
  if (counts->swaps == 0) counts->firstSwapRealtimeNs = now;
  if (counts->firstSwapAfterTextureRealtimeNs <= counts->lastTextureRealtimeNs) {
    counts->firstSwapAfterTextureRealtimeNs = now;
  }
  counts->lastSwapRealtimeNs = now;
  counts->swapMonotonicNs[counts->swaps % SWAP_RING] =
      (int64_t)mono.tv_sec * 1000000000 + mono.tv_nsec;
  __atomic_add_fetch(&counts->swaps, 1, __ATOMIC_RELEASE);
}

void glXSwapBuffers(void* display, unsigned long drawable) {
  if (realSwap == NULL) realSwap = (SwapFunction)dlsym(RTLD_NEXT, "glXSwapBuffers");
  if (realSwap != NULL) realSwap(display, drawable);
  CountSwap();
}

typedef void (*TexImageFunction)(unsigned int target, int level, int internalFormat, int width,
                                 int height, int border, unsigned int format, unsigned int type,
                                 const void* pixels);
static TexImageFunction realTexImage;

void glTexImage2D(unsigned int target, int level, int internalFormat, int width, int height,
                  int border, unsigned int format, unsigned int type, const void* pixels) {
  if (realTexImage == NULL) realTexImage = (TexImageFunction)dlsym(RTLD_NEXT, "glTexImage2D");
  if (realTexImage != NULL) {
    realTexImage(target, level, internalFormat, width, height, border, format, type, pixels);
  }
  if (counts != NULL) counts->lastTextureRealtimeNs = RealtimeNs();
}

unsigned int eglSwapBuffers(void* display, void* surface) {
  if (realEglSwap == NULL) realEglSwap = (EglSwapFunction)dlsym(RTLD_NEXT, "eglSwapBuffers");
  const unsigned int shown = realEglSwap != NULL ? realEglSwap(display, surface) : 0;
  CountSwap();
  return shown;
}

/* A program that looks the swap up at run time gets the counting one. */
static void* LookUp(const char* symbol, const unsigned char* name) {
  if (name != NULL && strcmp((const char*)name, "glXSwapBuffers") == 0) {
    return (void*)&glXSwapBuffers;
  }
  if (name != NULL && strcmp((const char*)name, "eglSwapBuffers") == 0) {
    return (void*)&eglSwapBuffers;
  }
  if (name != NULL && strcmp((const char*)name, "glTexImage2D") == 0) {
    return (void*)&glTexImage2D;
  }
  ProcAddressFunction real = (ProcAddressFunction)dlsym(RTLD_NEXT, symbol);
  return real != NULL ? real(name) : NULL;
}

void* glXGetProcAddress(const unsigned char* name) { return LookUp("glXGetProcAddress", name); }
void* glXGetProcAddressARB(const unsigned char* name) {
  return LookUp("glXGetProcAddressARB", name);
}
void* eglGetProcAddress(const char* name) {
  return LookUp("eglGetProcAddress", (const unsigned char*)name);
}
