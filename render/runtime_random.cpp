#include "render/runtime_random.h"

namespace vorlash {

namespace {
uint32_t g_randState = 1;  // the runtime's state before any srand
}

void RuntimeSrand(uint32_t seed) { g_randState = seed; }

int RuntimeRand() {
  g_randState = g_randState * 214013u + 2531011u;
  return static_cast<int>((g_randState >> 16) & 0x7fffu);
}

}  // namespace vorlash
