/*
 * Rebuilds the path and reopens its file on each call, so no state is held between calls; without
 * a usable folder or file, logging is skipped and the answer is no.
 */
#include "stub_log.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static BOOL StubPath(const char* file, char* path, size_t size) {
  const char* dir = getenv("VORLASH_STUB_DIR");
  if (!dir || !*dir) return FALSE;
  /* snprintf returns the length it needed, so size or more means a cut path. */
  return snprintf(path, size, "%s\\%s", dir, file) < (int)size;
}

void StubLogLine(const char* line) {
  char path[MAX_PATH];
  FILE* log;
  if (!StubPath("calls.log", path, sizeof path)) return;
  log = fopen(path, "a");
  if (!log) return;
  fprintf(log, "%s\n", line);
  fclose(log);
}

BOOL StubAnswer(void) {
  char path[MAX_PATH];
  FILE* file;
  int c;
  if (!StubPath("answer", path, sizeof path)) return FALSE;
  file = fopen(path, "r");
  if (!file) return FALSE;
  c = fgetc(file);
  fclose(file);
  return c == 'y';
}
