// libnorvelle.so exports vzk_mux_adm and nothing else: no bw64 code, no standard-library
// instantiations for a caller to bind by accident.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kLibrary = std::string(TEST_BIN_DIR) + "/libnorvelle.so";

TEST(Exports, OnlyTheMuxFunctionIsExported) {
    std::unique_ptr<FILE, int (*)(FILE*)> nm(::popen(("nm -D --defined-only " + kLibrary).c_str(), "r"), ::pclose);
    ASSERT_TRUE(nm);
    std::vector<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, nm.get())) {
        std::string text(line);
        const auto last = text.find_last_of(' ');
        names.push_back(text.substr(last + 1, text.find_last_not_of("\r\n") - last));
    }
    EXPECT_EQ(names, std::vector<std::string>{"vzk_mux_adm"});

    void* library = ::dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    EXPECT_NE(::dlsym(library, "vzk_mux_adm"), nullptr);
    EXPECT_EQ(::dlsym(library, "_ZN8norvelle10log_printfEPKcz"), nullptr) << "internals are exported";
    ::dlclose(library);
}

}  // namespace
