// Any bytes as the settings file, in either of regedit's encodings. Reading
// must not crash or hang; writing "UseMirrors" must leave every other key and
// value of the file exactly as a reader saw it before, in the file's own
// encoding, and the value written must be the one read back; a write that
// fails must leave the file as it was.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/saver_state.h"
#include "host/settings.h"
#include "platform/linux/settings/reg_file_format.h"
#include "platform/linux/settings/reg_file_settings_store.h"

namespace {

namespace regfile = vorlash::regfile;

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "settings_file_fuzzer: %s\n", what);
    std::abort();
  }
}

char g_folder[64];

// The store leaves the file, its lock and nothing else.
void RemoveFolder() {
  const std::string folder = g_folder;
  unlink((folder + "/settings.reg").c_str());
  unlink((folder + "/settings.reg.lock").c_str());
  rmdir(g_folder);
}

// One private folder per process, on tmpfs when there is one: every input
// is written and rewritten, and fsync there costs nothing.
const std::string& SettingsPath() {
  static const std::string path = [] {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::snprintf(g_folder, sizeof g_folder, "%s/vorlash-fuzz-XXXXXX", base);
    Require(mkdtemp(g_folder) != nullptr, "cannot make a temporary folder");
    std::atexit(RemoveFolder);
    return std::string(g_folder) + "/settings.reg";
  }();
  return path;
}

void WriteFile(const std::string& path, const std::string& text) {
  unlink(path.c_str());
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  Require(fd >= 0, "cannot write the input file");
  size_t done = 0;
  while (done < text.size()) {
    ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    Require(wrote > 0, "short write of the input file");
    done += static_cast<size_t>(wrote);
  }
  close(fd);
}

std::string ReadFile(const std::string& path) {
  std::string text;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return text;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  std::fclose(file);
  return text;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Every section path and value name the text might hold, found without the
// parser under test: the text between "[" and the last "]" of a line, and
// every quoted run before an "=", unescaped. A guess that names nothing
// costs nothing, since it must then name nothing afterwards as well.
struct Candidates {
  std::vector<std::string> sections;
  std::vector<std::string> names;
};

Candidates FindCandidates(const std::string& text) {
  Candidates found;
  found.names.push_back("");  // the default value, "@"
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line[first] == '[') {
      size_t close = line.rfind(']');
      if (close != std::string::npos && close > first) {
        // Blanks inside the brackets and trailing backslashes name no other
        // key, as on import.
        std::string section = line.substr(first + 1, close - first - 1);
        const size_t from = section.find_first_not_of(" \t\r");
        section = from == std::string::npos ? std::string() : section.substr(from);
        while (!section.empty() && std::strchr(" \t\r", section.back()) != nullptr) {
          section.pop_back();
        }
        while (!section.empty() && section.back() == '\\') section.pop_back();
        found.sections.push_back(section);
      }
    }
    for (size_t quote = line.find('"'); quote != std::string::npos;
         quote = line.find('"', quote + 1)) {
      std::string name;
      size_t i = quote + 1;
      for (; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        name += line[i];
      }
      if (i < line.size()) found.names.push_back(name);
    }
    begin = end + 1;
  }
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = SettingsPath();
  const std::string original(reinterpret_cast<const char*>(data), size);
  WriteFile(path, original);

  vorlash::RegFileSettingsStore store(path);
  vorlash::SaverState state;
  vorlash::ReadSystemSettings(&state, store);
  vorlash::ReadSaverSettings(&state, store);

  // What a reader sees before the write, for every name the text might hold.
  const regfile::FileText decoded = regfile::DecodeFile(original);
  const Candidates candidates = FindCandidates(decoded.text);
  const regfile::Document before(decoded.text);
  std::string saverSection;
  Require(regfile::SectionPathFor(vorlash::kSaverKey, &saverSection), "saver key has no section");

  struct Seen {
    std::string section, name;
    bool present;
    std::string data;
  };
  std::vector<Seen> seen;
  std::vector<std::string> existingKeys;
  for (const std::string& section : candidates.sections) {
    if (before.KeyExists(section)) existingKeys.push_back(section);
    for (const std::string& name : candidates.names) {
      if (EqualNoCase(section, saverSection) && EqualNoCase(name, "UseMirrors")) continue;
      Seen entry{section, name, false, {}};
      entry.present = before.FindValue(section, name, &entry.data);
      seen.push_back(std::move(entry));
    }
  }

  // Flip the setting, so that every write has something to change.
  const int32_t written = state.useMirrors == 0 ? 1 : 0;
  state.useMirrors = written;
  const bool stored = vorlash::WriteSaverSettings(&state, store);
  Require(stored || !store.LastFailure().empty(), "a failed write gave no reason");

  const std::string after = ReadFile(path);
  Require(stored || after == original, "a failed write changed the file");
  const regfile::FileText rereadText = regfile::DecodeFile(after);
  const regfile::Document reread(rereadText.text);
  for (const Seen& entry : seen) {
    std::string data;
    const bool present = reread.FindValue(entry.section, entry.name, &data);
    Require(present == entry.present, "a value appeared or vanished");
    Require(!present || data == entry.data, "a value changed");
  }
  for (const std::string& section : existingKeys) {
    Require(reread.KeyExists(section), "a key vanished");
  }

  // A file the store may rewrite (a registry file, or empty but for a
  // byte-order mark) now holds the setting, in the encoding it had.
  const bool writable = decoded.text.empty() || before.HasHeader();
  if (writable) {
    Require(stored, "a registry file was not written");
    Require(reread.HasHeader(), "the rewritten file lost its header");
    Require(rereadText.encoding == decoded.encoding, "the rewritten file changed its encoding");
    Require(rereadText.strayByte == decoded.strayByte, "the rewritten file lost its stray byte");
    vorlash::SaverState check;
    vorlash::ReadSaverSettings(&check, store);
    Require(check.useMirrors == written, "the setting did not read back");
  } else {
    Require(after == original, "a file the store must not touch was changed");
  }
  return 0;
}
