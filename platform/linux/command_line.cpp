#include "platform/linux/command_line.h"

namespace vorlash {

std::string JoinCommandLine(int argc, const char* const* argv) {
  std::string line = "\"";
  if (argc > 0 && argv != nullptr && argv[0] != nullptr) {
    // A quote inside the path would end the quoted path early and turn the
    // rest of the path into the switch.
    for (const char* c = argv[0]; *c != '\0'; ++c) {
      if (*c != '"') line += *c;
    }
  }
  line += '"';
  for (int i = 1; i < argc && argv != nullptr; ++i) {
    line += ' ';
    if (argv[i] != nullptr) line += argv[i];
  }
  return line;
}

}  // namespace vorlash
