// Shared by the settings tests: a whole file read or written, and a fresh
// folder under $TMPDIR for each test, with the settings file's place
// inside it, as the store finds it under $XDG_CONFIG_HOME; removed after the
// test, whatever permissions the test left on the folders in it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace vorlash {

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// XDG_CONFIG_HOME and HOME, which decide where the settings file lives, as
// they were before the scope; given back at its end however the test leaves.
class KeptSettingsEnvironment {
 public:
  KeptSettingsEnvironment() {
    for (Kept& k : kept_) {
      const char* value = std::getenv(k.name);
      k.set = value != nullptr;
      if (k.set) k.value = value;
    }
  }
  ~KeptSettingsEnvironment() {
    for (const Kept& k : kept_) Set(k.name, k.set ? k.value.c_str() : nullptr);
  }
  KeptSettingsEnvironment(const KeptSettingsEnvironment&) = delete;
  KeptSettingsEnvironment& operator=(const KeptSettingsEnvironment&) = delete;

  // Sets a variable, or unsets it for null.
  static void Set(const char* name, const char* value) {
    value != nullptr ? setenv(name, value, 1) : unsetenv(name);
  }

 private:
  struct Kept {
    const char* name;
    bool set;
    std::string value;
  };
  Kept kept_[2] = {{"XDG_CONFIG_HOME", false, ""}, {"HOME", false, ""}};
};

class SettingsFolderTest : public ::testing::Test {
 protected:
  explicit SettingsFolderTest(const char* prefix) : prefix_(prefix) {}

  void SetUp() override {
    std::string pattern = ::testing::TempDir() + prefix_ + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    ASSERT_NE(mkdtemp(buffer.data()), nullptr);
    root_ = buffer.data();
    folder_ = root_ + "/vorlash-saver";
    file_ = folder_ + "/settings.reg";
  }

  void TearDown() override {
    namespace fs = std::filesystem;
    if (root_.empty()) return;
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(root_, ignored)) {
      if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
      }
    }
    fs::remove_all(root_, ignored);
  }

  std::string root_, folder_, file_;

 private:
  std::string prefix_;
};

}  // namespace vorlash
