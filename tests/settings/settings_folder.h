// Shared by the settings tests: a whole file read or written, and a fresh
// folder under $TMPDIR for each test, with the settings file's place
// inside it, as the store finds it under $XDG_CONFIG_HOME; removed after the
// test, whatever permissions the test left on the folders in it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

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
