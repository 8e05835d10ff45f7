// The whole command line as one text, for the host's parser: the program
// path in double quotes, then every argument after one blank.
#pragma once

#include <string>

namespace vorlash {

std::string JoinCommandLine(int argc, const char* const* argv);

}  // namespace vorlash
