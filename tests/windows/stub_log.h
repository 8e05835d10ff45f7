/* Shared by the test stand-ins for the system's password libraries: they
   answer from, and write down each call in, the folder named by the
   environment variable VORLASH_STUB_DIR (a Windows path). */
#pragma once

#include <windows.h>

/* Appends one line to "<dir>\calls.log". */
void StubLogLine(const char* line);

/* The first byte of "<dir>\answer": 'y' answers yes, anything else no. */
BOOL StubAnswer(void);
