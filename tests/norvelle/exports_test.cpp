// libnorvelle.so exports vzk_mux_adm and nothing else: no bw64 code, no standard-library
// instantiations for a caller to bind by accident.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "child_wait.h"

namespace {

// Path of the built shared library, derived from the TEST_BIN_DIR macro.
const std::string kLibrary = std::string(TEST_BIN_DIR) + "/libnorvelle.so";

TEST(Exports, OnlyTheMuxFunctionIsExported) {
    std::string listing;
    // nm prints one defined dynamic symbol per line, with the symbol name as the last
    // space-separated field.
    ASSERT_EQ(fixture::run_command("nm -D --defined-only " + kLibrary, &listing), 0);
    std::vector<std::string> names;
    std::istringstream lines(listing);
    for (std::string text; std::getline(lines, text);) {
        const auto last = text.find_last_of(' ');
        // Takes the text after the last space and drops any trailing CR, so only bare names are
        // compared.
        names.push_back(text.substr(last + 1, text.find_last_not_of('\r') - last));
    }
    EXPECT_EQ(names, std::vector<std::string>{"vzk_mux_adm"});

    // Loads the library for real, to check that the exported name resolves and that an internal
    // mangled name does not.
    void* library = ::dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    EXPECT_NE(::dlsym(library, "vzk_mux_adm"), nullptr);
    EXPECT_EQ(::dlsym(library, "_ZN8norvelle10log_printfEPKcz"), nullptr) << "internals are exported";
    ::dlclose(library);
}

}  // namespace
