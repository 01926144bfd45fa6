// The built library exports exactly its entry points: ten plain names and ConvertTDMtoWave only
// under its C++ name.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace {

// Owns one dlopen handle and closes it on destruction only if the load worked; RTLD_NOW resolves
// every undefined reference at load, so a library with a missing symbol fails here instead of at a
// later call.
struct Library {
    void* handle = nullptr;
    explicit Library(const std::string& path) : handle(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() {
        if (handle) ::dlclose(handle);
    }
};

}  // namespace

TEST(Exports, PlainNamesAndTheDecoratedOne) {
    const std::string path = std::string(TEST_BIN_DIR) + "/libVantrel.so";
    // A build without the shared library skips this test instead of failing it.
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "libVantrel.so not built: " << path;
    Library lib(path);
    ASSERT_NE(lib.handle, nullptr) << ::dlerror();
    // The decorated name is the Itanium mangling of ConvertTDMtoWave(const char*, const char*,
    // int, int, int).
    for (const char* name :
         {"SplitWave", "CombineWave", "ConvertWAV2BWF", "SplitAIFF2WAVE", "ConvertAIFF2WAVE", "SplitAIFF2AIFF",
          "GetWaveDetails", "GetAIFCDetails", "expandField", "shrinkField", "_Z16ConvertTDMtoWavePKcS0_iii"})
        EXPECT_NE(::dlsym(lib.handle, name), nullptr) << name;
    EXPECT_EQ(::dlsym(lib.handle, "ConvertTDMtoWave"), nullptr);
    // The library's own namespaced functions, here vantrel::legacy::ScanWave(ByteStream&), must
    // not be visible either.
    EXPECT_EQ(::dlsym(lib.handle, "_ZN7vantrel6legacy8ScanWaveERNS0_10ByteStreamE"), nullptr);
}
