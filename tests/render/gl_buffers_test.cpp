// Finding OpenGL 1.5's buffer objects at run time, and falling back to
// OpenGL 1.1 wherever anything is missing.
#include <gtest/gtest.h>

#include <cstring>

#include "render/gl_buffers.h"
#include "tests/support/gl_test_context.h"

namespace vorlash::testing {
namespace {

TEST(GlVersionTest, ReadsMajorAndMinorFromTheVersionString) {
  struct Case {
    const char* version;
    bool atLeast15;
  } cases[] = {
      {"1.5", true},
      {"1.5.0", true},
      {"4.5 (Compatibility Profile) Mesa 22.3.6", true},
      {"2.1 Mesa 10.1", true},
      {"10.0", true},
      {"1.10", true},  // minor ten, not one
      {"1.9", true},
      {"9.0", true},
      {"1234.5", true},
      {"1.4", false},
      {"1.4.0 Build 4.14.10.4543", false},
      {"1.1.0", false},
      {"0.9", false},
      {"OpenGL ES 3.2 Mesa", false},
      {"", false},
      {"1", false},
      {"1.", false},
      {".5", false},
      {" 1.5", false},
      {"2.x", false},
      {"99999.1", false},  // longer than any real version: not a number we read
      {nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GlVersionAtLeast(c.version, 1, 5), c.atLeast15) << (c.version ? c.version : "null");
  }
  EXPECT_TRUE(GlVersionAtLeast("2.0", 2, 0));
  EXPECT_FALSE(GlVersionAtLeast("1.9", 2, 0));
  EXPECT_TRUE(GlVersionAtLeast("3.12", 3, 12));
  EXPECT_FALSE(GlVersionAtLeast("3.12", 3, 13));
  EXPECT_FALSE(GlVersionAtLeast(".9", 0, 5)) << "no major version";
}

const char* g_missing = nullptr;

// The test context's entry points, less the one named in g_missing.
void* AllBut(const char* name) {
  if (g_missing != nullptr && std::strcmp(name, g_missing) == 0) return nullptr;
  return GlTestContext::Functions()(name);
}

TEST(GlBufferApiTest, FoundOnlyWithEveryEntryPoint) {
  GlTestContext context(8, 8);
  ASSERT_TRUE(context.ok());

  g_missing = nullptr;
  const GlBufferApi found = LoadGlBufferApi(&AllBut);
  ASSERT_TRUE(found.Available());
  EXPECT_NE(found.genBuffers, nullptr);
  EXPECT_NE(found.bindBuffer, nullptr);
  EXPECT_NE(found.bufferData, nullptr);
  GlBufferApi partial = found;
  partial.bufferData = nullptr;
  EXPECT_FALSE(partial.Available());

  for (const char* missing : {"glGenBuffers", "glBindBuffer", "glBufferData"}) {
    g_missing = missing;
    const GlBufferApi api = LoadGlBufferApi(&AllBut);
    EXPECT_FALSE(api.Available()) << missing;
    // Nothing half-found is kept.
    EXPECT_EQ(api.genBuffers, nullptr) << missing;
    EXPECT_EQ(api.bindBuffer, nullptr) << missing;
  }
  g_missing = nullptr;
  EXPECT_FALSE(LoadGlBufferApi(nullptr).Available());
}

// An OpenGL 1.4 driver may still answer the names; below 1.5 they are not used.
TEST(GlBufferApiTest, OnlyFromOpenGl15On) {
  GlTestContext context(8, 8);
  ASSERT_TRUE(context.ok());
  g_missing = nullptr;
  struct Case {
    const char* version;
    bool available;
  } cases[] = {
      {"1.1.0", false}, {"1.4.0 Build 7", false}, {"1.5.0", true}, {"2.1 Mesa", true}, {nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoadGlBufferApi(c.version, &AllBut).Available(), c.available)
        << (c.version ? c.version : "null");
  }
}

}  // namespace
}  // namespace vorlash::testing
