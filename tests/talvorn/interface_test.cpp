// The exported interface: handles, forwarding, the class and what the shared library exports; the
// one commit layer a process holds, the library loaded or not.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "sound_files.h"
#include "talvorn/dsp_sc.h"
#include "temp_dir.h"

namespace {

TEST(Handles, StartGivesDistinctNonZeroHandles) {
    // Both start with 0 so a failed start would leave a value that the EXPECT_NE checks catch.
    int a = 0, b = 0;
    ASSERT_EQ(dsp_sc_start(a), 1);
    ASSERT_EQ(dsp_sc_start(b), 1);
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(dsp_sc_end(a), 1);
    EXPECT_EQ(dsp_sc_end(b), 1);
}

TEST(Handles, EndTwiceOnTheSameVariable) {
    int handle = 0;
    ASSERT_EQ(dsp_sc_start(handle), 1);
    const int given = handle;
    // The copy keeps the old value after the first end, so it shows what an ended but unzeroed
    // handle does.
    int copy = handle;
    EXPECT_EQ(dsp_sc_end(handle), 1);
    // A successful end sets the caller's variable to 0, so a second end on it passes handle 0 and
    // is refused.
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(dsp_sc_end(handle), 0);
    // A copy of an ended handle names nothing any more, and a refused end leaves it as it was.
    EXPECT_EQ(dsp_sc_end(copy), 0);
    EXPECT_EQ(copy, given);
    int index = -5;
    EXPECT_EQ(dsp_sc_add_output(copy, "/tmp/x.wav", index), 0);
    // A refused add_output leaves the index out-value as it was.
    EXPECT_EQ(index, -5);
}

TEST(Handles, ClearKeepsTheCallersHandle) {
    int handle = 0;
    ASSERT_EQ(dsp_sc_start(handle), 1);
    int before = handle;
    // Clear succeeds and leaves the handle valid for further calls, including the class's clear
    // and the final end.
    EXPECT_EQ(dsp_sc_clear(handle), 1);
    EXPECT_EQ(handle, before);
    EXPECT_EQ(sc_interface.clear(handle), 1);
    EXPECT_EQ(dsp_sc_end(handle), 1);
}

// Every function but start, with handle 0 and with a handle never given out: 0 and nothing written.
void expect_refused(int handle) {
    // 77 and 0x33 are presets. Every out-parameter below shares them, so a single write anywhere
    // shows in the checks at the end.
    int value = 77;
    uint32_t length = 77;
    SF_BROADCAST_INFO bext;
    std::memset(&bext, 0x33, sizeof bext);
    UMID_CHUNK umid;
    std::memset(&umid, 0x33, sizeof umid);
    // end and clear take a copy, which must come back unchanged after each refusal.
    int h = handle;
    EXPECT_EQ(dsp_sc_end(h), 0);
    EXPECT_EQ(h, handle);
    EXPECT_EQ(dsp_sc_clear(h), 0);
    EXPECT_EQ(dsp_sc_add_input_ex(handle, "/dev/null", value, value, value, value, value, value, value, length, value,
                                  value, bext, umid, value),
              0);
    EXPECT_EQ(dsp_sc_add_input(handle, "/dev/null", value), 0);
    EXPECT_EQ(dsp_sc_add_output(handle, "/tmp/out.wav", value), 0);
    EXPECT_EQ(dsp_sc_adj_output_info_level(handle, 0, 1), 0);
    EXPECT_EQ(dsp_sc_adj_output_format(handle, 0, 1, 16, 48000, 0), 0);
    EXPECT_EQ(dsp_sc_adj_output_channel_mask(handle, 0, 3), 0);
    EXPECT_EQ(dsp_sc_adj_output_umid(handle, 0, umid), 0);
    EXPECT_EQ(dsp_sc_adj_output_bext(handle, 0, bext), 0);
    EXPECT_EQ(dsp_sc_adj_output_media_type(handle, 0, 1), 0);
    EXPECT_EQ(dsp_sc_adj_output_media_type_ex(handle, 0, 1, 2), 0);
    char buffer[8];
    // The buffer is filled with 'x', so the check below catches even a terminator written on
    // refusal.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(dsp_sc_get_error(handle, buffer, sizeof buffer), 0);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(dsp_sc_do_split(handle), 0);
    EXPECT_EQ(dsp_sc_do_combine(handle), 0);
    EXPECT_EQ(dsp_sc_do_convert(handle), 0);
    EXPECT_EQ(dsp_sc_do_inline(handle), 0);
    EXPECT_EQ(value, 77);
    EXPECT_EQ(length, 77u);
    EXPECT_EQ(bext.description[0], 0x33);

    // The class members refuse the same handles that the free functions do.
    EXPECT_EQ(sc_interface.clear(handle), 0);
    EXPECT_EQ(sc_interface.add_output(handle, "/tmp/out.wav", value), 0);
    EXPECT_EQ(sc_interface.get_error(handle, buffer, sizeof buffer), 0);
    EXPECT_EQ(sc_interface.do_split(handle), 0);
    EXPECT_EQ(value, 77);
}

// Covers handle 0 and two values that start never gave out.
TEST(Handles, ZeroAndUnknownHandlesAreRefused) {
    expect_refused(0);
    expect_refused(-1);
    expect_refused(987654321);
}

TEST(Interface, AddOutputGivesIndexesInOrder) {
    int handle = 0;
    ASSERT_EQ(sc_interface.start(handle), 1);
    // Indexes count up from 0 in the order outputs are added: 0, 1, 2.
    for (int expected = 0; expected < 3; ++expected) {
        int index = -1;
        EXPECT_EQ(sc_interface.add_output(handle, ("/tmp/o" + std::to_string(expected) + ".wav").c_str(), index), 1);
        EXPECT_EQ(index, expected);
    }
    EXPECT_EQ(sc_interface.end(handle), 1);
    // The class's end sets the handle to 0, just as dsp_sc_end does.
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(sc_interface.end(handle), 0);
}

TEST(Interface, ClassAndFunctionsShareContexts) {
    fixture::TempDir folder;
    auto path = folder.file("m.wav");
    talvorn_test::SoundFileSpec spec;
    spec.channels = 1;
    talvorn_test::write_sound_file(path, spec);

    // local is default-constructed, copy is copy-constructed from it, and then copy is assigned
    // from sc_interface.
    dsp_sc_interface local;  // a copy of the interface works the same
    dsp_sc_interface copy(local);
    copy = sc_interface;
    int handle = 0;
    ASSERT_EQ(copy.start(handle), 1);
    int channels = 0;
    EXPECT_EQ(copy.add_input(handle, path.c_str(), channels), 1);
    EXPECT_EQ(channels, 1);
    // The failing add_input sets the handle's error text. Reading it back through dsp_sc_get_error
    // shows that contexts started through a class object are the ones the free functions see.
    EXPECT_EQ(copy.add_input(handle, folder.file("none.wav").c_str(), channels), 0);
    char buffer[256];
    EXPECT_EQ(dsp_sc_get_error(handle, buffer, sizeof buffer), 1);
    EXPECT_EQ(std::string(buffer), "Error: Could not find the file: " + folder.file("none.wav") + "\n");
    EXPECT_EQ(dsp_sc_end(handle), 1);
}

TEST(Interface, ManyContextsAtOnce) {
    // 200 handles at once; after sorting, adjacent_find finds no duplicate pair.
    std::vector<int> handles(200, 0);
    for (auto& h : handles) ASSERT_EQ(dsp_sc_start(h), 1);
    std::sort(handles.begin(), handles.end());
    EXPECT_EQ(std::adjacent_find(handles.begin(), handles.end()), handles.end());
    for (auto& h : handles) EXPECT_EQ(dsp_sc_end(h), 1);
}

// The slot of a virtual member in the vtable: under the Itanium C++ ABI a pointer to a virtual
// member holds 1 + the slot's byte offset.
template <typename Member>
long slot_of(Member member) {
    // Two longs, the member pointer's function field and its this-adjustment, copied from the
    // member pointer byte for byte.
    struct Representation {
        long pointer;
        long adjustment;
    } r{};
    // The build fails if a member pointer is not exactly two longs in size.
    static_assert(sizeof(Member) == sizeof(Representation));
    std::memcpy(&r, &member, sizeof r);
    // For example, a stored value of 17 with 8-byte pointers gives (17 - 1) / 8 = 2, the first
    // slot after the destructor.
    return (r.pointer - 1) / static_cast<long>(sizeof(void*));
}

TEST(Interface, VirtualOperationsKeepTheirSlotOrder) {
    // Slots 0 and 1 hold the destructor.
    const long slots[] = {slot_of(&dsp_sc_interface::start),
                          slot_of(&dsp_sc_interface::end),
                          slot_of(&dsp_sc_interface::clear),
                          slot_of(&dsp_sc_interface::add_input_ex),
                          slot_of(&dsp_sc_interface::add_input),
                          slot_of(&dsp_sc_interface::add_output),
                          slot_of(&dsp_sc_interface::adj_output_info_level),
                          slot_of(&dsp_sc_interface::adj_output_format),
                          slot_of(&dsp_sc_interface::adj_output_channel_mask),
                          slot_of(&dsp_sc_interface::adj_output_umid),
                          slot_of(&dsp_sc_interface::adj_output_bext),
                          slot_of(&dsp_sc_interface::adj_output_media_type),
                          slot_of(&dsp_sc_interface::adj_output_media_type_ex),
                          slot_of(&dsp_sc_interface::get_error),
                          slot_of(&dsp_sc_interface::do_split),
                          slot_of(&dsp_sc_interface::do_combine),
                          slot_of(&dsp_sc_interface::do_convert),
                          slot_of(&dsp_sc_interface::do_inline)};
    // Operation i must sit in slot i + 2. Reordering the virtual members would shift these slots
    // and fail the check.
    for (size_t i = 0; i < std::size(slots); ++i) EXPECT_EQ(slots[i], static_cast<long>(i) + 2) << "operation " << i;
    // Any data member would make the class larger than its vtable pointer, and this check would
    // fail.
    EXPECT_EQ(sizeof(dsp_sc_interface), sizeof(void*)) << "no data besides the vtable";
}

// The shared library exports the plain names, the class and its instance, and nothing of its
// insides.
TEST(SharedLibrary, ExportsTheInterfaceOnly) {
    // TEST_BIN_DIR is supplied by the build and names the folder holding the built library.
    std::string path = std::string(TEST_BIN_DIR) + "/libtalvorn.so";
    // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here. RTLD_LOCAL
    // keeps the library's symbols out of global lookup.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : {"dsp_sc_start",
                             "dsp_sc_end",
                             "dsp_sc_clear",
                             "dsp_sc_add_input",
                             "dsp_sc_add_input_ex",
                             "dsp_sc_add_output",
                             "dsp_sc_adj_output_format",
                             "dsp_sc_adj_output_info_level",
                             "dsp_sc_adj_output_channel_mask",
                             "dsp_sc_adj_output_umid",
                             "dsp_sc_adj_output_bext",
                             "dsp_sc_adj_output_media_type",
                             "dsp_sc_adj_output_media_type_ex",
                             "dsp_sc_get_error",
                             "dsp_sc_do_split",
                             "dsp_sc_do_combine",
                             "dsp_sc_do_convert",
                             "dsp_sc_do_inline",
                             "sc_interface",
                             "_ZTV16dsp_sc_interface",
                             "_ZN16dsp_sc_interface5startERi",
                             "_ZN16dsp_sc_interface5clearEi",
                             "_ZN16dsp_sc_interfaceC1Ev",
                             "_ZN16dsp_sc_interfaceD0Ev"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    // A mangled internal name must not resolve from the loaded library.
    EXPECT_EQ(dlsym(library, "_ZN3dsp8registry6createEv"), nullptr) << "internals are exported";

    using StartFn = int (*)(int&);
    using EndFn = int (*)(int&);
    // Calling through the looked-up pointers shows that the exported functions work from this
    // loaded copy, not only that the names exist.
    auto start = reinterpret_cast<StartFn>(dlsym(library, "dsp_sc_start"));
    auto end = reinterpret_cast<EndFn>(dlsym(library, "dsp_sc_end"));
    int handle = 0;
    EXPECT_EQ(start(handle), 1);
    EXPECT_EQ(end(handle), 1);
    dlclose(library);
}

// The copies of the commit layer loaded in this process, by path.
std::vector<std::string> commit_layers() {
    std::vector<std::string> found;
    // The lambda captures nothing, so it converts to the C callback that dl_iterate_phdr expects.
    // The vector reaches it through data.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            // dlpi_name may be null, and a null name becomes an empty path.
            const std::filesystem::path name = info->dlpi_name ? info->dlpi_name : "";
            // Objects are matched by file name only. weakly_canonical resolves symlinks, so two
            // paths to the same file give the same string.
            if (name.filename() == "liboutput_commit.so")
                static_cast<std::vector<std::string>*>(data)->push_back(std::filesystem::weakly_canonical(name));
            // Returning 0 lets the walk go on to the next loaded object.
            return 0;
        },
        &found);
    return found;
}

// A test process holds one commit layer, the tests' build that it links: the library, loaded, shares
// it (it needs the same soname), so the faults a test injects reach the library's own calls.
TEST(SharedLibrary, SharesTheTestsBuildOfTheCommitLayer) {
    void* library = dlopen((std::string(TEST_BIN_DIR) + "/libtalvorn.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // Exactly one entry is expected, and it must be the testing build under TEST_BIN_DIR, even
    // with the library loaded.
    EXPECT_EQ(commit_layers(), std::vector<std::string>{std::filesystem::weakly_canonical(
                                   std::string(TEST_BIN_DIR) + "/testing/liboutput_commit.so")});
    dlclose(library);
}

}  // namespace
