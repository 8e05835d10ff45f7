/* Loads a DLL by bare name, as a program that trusts the search order does;
 * exit code 0 when it loaded. The system-folder test uses it to show that
 * its stand-in DLLs are found and record their loading. */
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  return LoadLibraryA(argv[1]) != NULL ? 0 : 1;
}
