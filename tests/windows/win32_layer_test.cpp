// The Win32 layer against the real system calls (Windows, or Wine).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/message_translation.h"
#include "platform/win32/module_resources.h"
#include "platform/win32/registry_store.h"
#include "platform/win32/system_library.h"
#include "platform/win32/win32_headers.h"
#include "platform/win32/win32_platform.h"
#include "render/runtime_random.h"

namespace vorlash::win32 {
namespace {

TEST(MessageTranslation, EveryHostMessageMapsBothWays) {
  const struct {
    UINT message;
    MessageKind kind;
  } table[] = {
      {WM_CREATE, MessageKind::Create},           {WM_DESTROY, MessageKind::Destroy},
      {WM_SETCURSOR, MessageKind::SetCursor},     {WM_KEYDOWN, MessageKind::KeyDown},
      {WM_LBUTTONDOWN, MessageKind::LeftButtonDown},
      {WM_RBUTTONDOWN, MessageKind::RightButtonDown},
      {WM_MBUTTONDOWN, MessageKind::MiddleButtonDown},
      {WM_MOUSEMOVE, MessageKind::MouseMove},     {WM_ACTIVATE, MessageKind::Activate},
      {WM_ACTIVATEAPP, MessageKind::ActivateApp}, {WM_NCACTIVATE, MessageKind::NcActivate},
      {WM_SYSCOMMAND, MessageKind::SysCommand},   {WM_CLOSE, MessageKind::Close},
      {WM_QUIT, MessageKind::Quit},
  };
  for (const auto& row : table) {
    EXPECT_EQ(KindOfMessage(row.message), row.kind) << row.message;
    EXPECT_EQ(MessageOfKind(row.kind), row.message) << row.message;
  }
}

TEST(MessageTranslation, InputThatMustNotCloseIsOther) {
  // System keys (Alt, F10), releases, the wheel and characters close nothing.
  for (UINT message : {WM_SYSKEYDOWN, WM_KEYUP, WM_SYSKEYUP, WM_LBUTTONUP, WM_RBUTTONUP,
                       WM_MOUSEWHEEL, WM_CHAR, WM_PAINT}) {
    EXPECT_EQ(KindOfMessage(message), MessageKind::Other) << message;
  }
  EXPECT_EQ(MessageOfKind(MessageKind::Other), 0u);
}

TEST(MessageTranslation, KeepsTheNativeMessageForDefaultHandling) {
  const Message m = ToHostMessage(0x1234, WM_SYSKEYDOWN, VK_F4, 0x20000001);
  EXPECT_EQ(m.window, WindowHandle{0x1234});
  EXPECT_EQ(m.kind, MessageKind::Other);
  EXPECT_EQ(m.native, static_cast<uint32_t>(WM_SYSKEYDOWN));
  EXPECT_EQ(m.wParam, uintptr_t{VK_F4});
  EXPECT_EQ(m.lParam, intptr_t{0x20000001});
}

TEST(MessageTranslation, DialogMessages) {
  EXPECT_EQ(KindOfDialogMessage(WM_INITDIALOG), DialogMessageKind::InitDialog);
  EXPECT_EQ(KindOfDialogMessage(WM_COMMAND), DialogMessageKind::Command);
  EXPECT_EQ(KindOfDialogMessage(WM_CLOSE), DialogMessageKind::Other);
}

TEST(PixelFormat, AsksForExactlyTheNamedFields) {
  PIXELFORMATDESCRIPTOR expected;
  std::memset(&expected, 0, sizeof expected);
  expected.nSize = sizeof expected;
  expected.nVersion = 1;
  expected.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  expected.iPixelType = PFD_TYPE_RGBA;
  expected.cColorBits = 32;
  const PIXELFORMATDESCRIPTOR actual = DescriptorFor(PixelFormatRequest{});
  EXPECT_EQ(std::memcmp(&actual, &expected, sizeof expected), 0);
}

TEST(SystemLibrary, JoinsTheSystemDirectoryAndTheName) {
  EXPECT_EQ(JoinSystemPath("C:\\WINDOWS\\SYSTEM", "PASSWORD.CPL"),
            "C:\\WINDOWS\\SYSTEM\\PASSWORD.CPL");
  EXPECT_EQ(JoinSystemPath("C:\\", "MPR.DLL"), "C:\\MPR.DLL");
  EXPECT_EQ(JoinSystemPath("", "MPR.DLL"), "");
  EXPECT_EQ(JoinSystemPath("C:\\WINDOWS", ""), "");
}

TEST(SystemLibrary, LoadsFromTheSystemDirectoryOnly) {
  HMODULE kernel = static_cast<HMODULE>(LoadFromSystemDirectory("kernel32.dll"));
  ASSERT_NE(kernel, nullptr);
  EXPECT_NE(GetProcAddress(kernel, "GetTickCount"), nullptr);
  FreeLibrary(kernel);

  // The build puts a library of this name beside the test program: the
  // search path finds it, the system directory does not have it.
  HMODULE planted = LoadLibraryA("vorlash_planted.dll");
  ASSERT_NE(planted, nullptr) << "the planted library is missing beside the test";
  FreeLibrary(planted);
  EXPECT_EQ(LoadFromSystemDirectory("vorlash_planted.dll"), nullptr);
}

TEST(ModuleResources, FindsRawDataOfTheModule) {
  SetModuleInstance(GetModuleHandleA(nullptr));
  ResourceBytes bytes{nullptr, 0};
  ASSERT_TRUE(FindModuleResource("LAYER_TEST_BYTES", &bytes));
  ASSERT_EQ(bytes.byteCount, 9u);
  EXPECT_EQ(std::memcmp(bytes.data, "vorlash\0\x21", 9), 0);

  ResourceBytes untouched{nullptr, 77};
  EXPECT_FALSE(FindModuleResource("NO_SUCH_RESOURCE", &untouched));
  EXPECT_FALSE(FindModuleResource("LAYER_TEST_EMPTY", &untouched));
  EXPECT_EQ(untouched.byteCount, 77u);
}

// The project's own generator, which every platform uses, draws what the
// C runtime of Windows draws.
TEST(RuntimeRandom, MatchesTheWindowsRuntime) {
  for (unsigned seed : {0u, 1u, 77u, 255u}) {
    std::srand(seed);
    RuntimeSrand(seed);
    for (int i = 0; i < 1000; ++i) {
      ASSERT_EQ(RuntimeRand(), std::rand()) << "seed " << seed << ", draw " << i;
    }
  }
}

// The registry of the current user, under a key of the test's own.
class RegistryStoreTest : public ::testing::Test {
 protected:
  static constexpr const char* kKey = "Software\\Kelm\\Vorlash Saver Layer Test";
  void SetUp() override { RegDeleteKeyA(HKEY_CURRENT_USER, kKey); }
  void TearDown() override { RegDeleteKeyA(HKEY_CURRENT_USER, kKey); }

  void SetRaw(const char* name, DWORD type, const void* data, DWORD size) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
  }

  RegistryStore store;
};

TEST_F(RegistryStoreTest, OpeningAMissingKeyFailsAndCreatesNothing) {
  SettingsKey key = nullptr;
  EXPECT_FALSE(store.OpenKey(kKey, &key));
  HKEY probe;
  EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &probe), ERROR_SUCCESS);
}

TEST_F(RegistryStoreTest, WritesAFourByteDword) {
  SettingsKey key = nullptr;
  ASSERT_TRUE(store.CreateKey(kKey, &key));
  EXPECT_TRUE(store.SetDwordValue(key, "UseMirrors", 0));
  store.CloseKey(key);

  HKEY raw;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &raw), ERROR_SUCCESS);
  DWORD type = 0, value = 99, size = sizeof value;
  EXPECT_EQ(RegQueryValueExA(raw, "UseMirrors", nullptr, &type,
                             reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  RegCloseKey(raw);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(value, 0u);
}

TEST_F(RegistryStoreTest, ReadsAnyValueOfAtMostFourBytes) {
  const unsigned char fourBytes[] = {0x2c, 0x01, 0, 0};
  SetRaw("Binary", REG_BINARY, fourBytes, 4);
  SetRaw("Text", REG_SZ, "abcd", 5);
  const DWORD number = 7;
  SetRaw("Number", REG_DWORD, &number, 4);

  SettingsKey key = nullptr;
  ASSERT_TRUE(store.OpenKey(kKey, &key));
  unsigned char buffer[4] = {0, 0, 0, 0};
  uint32_t size = 4;
  EXPECT_TRUE(store.QueryValue(key, "Binary", buffer, &size));
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(std::memcmp(buffer, fourBytes, 4), 0);

  size = 4;
  EXPECT_FALSE(store.QueryValue(key, "Text", buffer, &size)) << "five bytes do not fit";
  size = 4;
  EXPECT_FALSE(store.QueryValue(key, "Missing", buffer, &size));
  size = 4;
  EXPECT_TRUE(store.QueryValue(key, "Number", buffer, &size));
  EXPECT_EQ(buffer[0], 7);
  store.CloseKey(key);
}

}  // namespace
}  // namespace vorlash::win32
