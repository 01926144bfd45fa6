/*
 * Loads the talvorn and norvelle shared libraries on demand and forwards each wrapper call to its
 * export. resolve opens each library once, first beside the executable and then in the installed
 * library folder, and caches the handle under a mutex. Each wrapper caches its own function
 * address in an atomic slot. A failure to load or look up shows a message and ends the process.
 * end and mux_adm check a replaceable override before touching the library.
 */
#include "common/library_binding.h"

#include "common/prompter.h"

#include <dlfcn.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#ifndef VANTREL_LIBDIR_FROM_BINDIR
// A relative path from the executable's folder; a build can define another one.
#define VANTREL_LIBDIR_FROM_BINDIR "../lib"
#endif

namespace binding {
namespace {

std::filesystem::path programFolder() {
    std::error_code ec;
    // The /proc/self/exe link names the running executable; if it cannot be read, the working
    // folder is used instead.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

[[noreturn]] void installationFault(const QString& what) {
    auto report = [what] {
        prompter().message(nullptr,
                           what + QStringLiteral("\n\n") +
                               QCoreApplication::translate("LibraryBinding",
                                                           "The installation is incomplete; the program will now end."),
                           QCoreApplication::translate("LibraryBinding", "Error"), MessageIcon::Critical);
        std::exit(EXIT_FAILURE);
    };
    // A first call can come from a worker thread; the message and the exit belong to the GUI thread,
    // which handles events while it waits for that worker.
    QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread())
        QMetaObject::invokeMethod(application, report, Qt::BlockingQueuedConnection);
    else
        report();
    std::exit(EXIT_FAILURE);  // not reached: report() ends the process
}

}  // namespace

void* resolve(const char* library, const char* symbol) {
    static std::mutex lock;
    static std::map<std::string, void*> handles;
    std::lock_guard guard(lock);
    // operator[] inserts a null entry for a new name, so the first call loads the library and
    // later calls reuse the handle. A failed load never stays cached, because it ends the process.
    void*& handle = handles[library];
    if (!handle) {
        // Beside the program (the build folder), then the installed library folder.
        const std::string beside = (programFolder() / library).string();
        // RTLD_NOW resolves every symbol at load time, so a library with unresolved dependencies
        // fails here rather than at a later call.
        handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
        // dlerror is read at once, because the next dl call would replace the message.
        const QString besideError = handle ? QString() : QString::fromLocal8Bit(dlerror());
        if (!handle) {
            const std::string installed =
                (programFolder() / VANTREL_LIBDIR_FROM_BINDIR / library).lexically_normal().string();
            // The installed copy is tried only if it exists. A missing file reports the error from
            // beside the program; a file that is present but will not load reports its own error.
            if (::access(installed.c_str(), F_OK) == 0) {
                handle = dlopen(installed.c_str(), RTLD_NOW | RTLD_LOCAL);
                if (!handle)
                    installationFault(QCoreApplication::translate("LibraryBinding", "Cannot load the library %1 (%2).")
                                          .arg(QString::fromStdString(installed), QString::fromLocal8Bit(dlerror())));
            }
        }
        if (!handle)
            installationFault(QCoreApplication::translate("LibraryBinding", "Cannot load the library %1 (%2).")
                                  .arg(QString::fromStdString(beside), besideError));
    }
    void* address = dlsym(handle, symbol);
    // A missing symbol also ends the process, so the returned address is never null.
    if (!address)
        installationFault(QCoreApplication::translate("LibraryBinding", "The library %1 has no entry point %2.")
                              .arg(QString::fromLatin1(library), QString::fromLatin1(symbol)));
    return address;
}

}  // namespace binding

namespace {
// Binds one export on its first call and keeps the address (calls come from worker threads too).
template <typename Fn>
Fn bound(const char* library, const char* name, std::atomic<Fn>& slot) {
    // The acquire load pairs with the release store. Two threads can both resolve on a first call,
    // and both then store the same address.
    Fn fn = slot.load(std::memory_order_acquire);
    if (!fn) {
        fn = reinterpret_cast<Fn>(binding::resolve(library, name));
        slot.store(fn, std::memory_order_release);
    }
    return fn;
}
constexpr const char* kTalvorn = "libtalvorn.so";
constexpr const char* kNorvelle = "libnorvelle.so";
}  // namespace

// One forwarder: its parameter list in parentheses, then the names it passes on.
#define TALVORN_FORWARD(name, params, ...)                          \
    int name params {                                               \
        static std::atomic<decltype(&::dsp_sc_##name)> fn{nullptr}; \
        return bound(kTalvorn, "dsp_sc_" #name, fn)(__VA_ARGS__);   \
    }

namespace talvorn_binding {
// Each forwarder binds dsp_sc_ followed by its name (start binds dsp_sc_start), with the slot
// typed from that export's declaration.
TALVORN_FORWARD(start, (int& handle), handle)
TALVORN_FORWARD(add_input, (int handle, const char* path, int& channels), handle, path, channels)
TALVORN_FORWARD(add_input_ex,
                (int handle, const char* path, int& channels, int& bits, int& block_align, int& samplerate,
                 int& is_float, int& big_endian, int& data_offset, uint32_t& data_length, int& has_bext,
                 int& major_type, SF_BROADCAST_INFO& bext, UMID_CHUNK& umid, int& channel_mask),
                handle, path, channels, bits, block_align, samplerate, is_float, big_endian, data_offset, data_length,
                has_bext, major_type, bext, umid, channel_mask)
TALVORN_FORWARD(add_output, (int handle, const char* path, int& index), handle, path, index)
TALVORN_FORWARD(adj_output_bext, (int handle, int index, SF_BROADCAST_INFO& bext), handle, index, bext)
TALVORN_FORWARD(get_error, (int handle, char* buffer, int size), handle, buffer, size)
TALVORN_FORWARD(do_split, (int handle), handle)
TALVORN_FORWARD(do_combine, (int handle), handle)

namespace {
std::function<int(int&)>& endOverride() {
    static std::function<int(int&)> replacement;
    return replacement;
}
}  // namespace

int end(int& handle) {
    // A set override replaces dsp_sc_end entirely, so end then makes no library call.
    if (endOverride()) return endOverride()(handle);
    static std::atomic<decltype(&::dsp_sc_end)> fn{nullptr};
    return bound(kTalvorn, "dsp_sc_end", fn)(handle);
}

// Passing an empty function brings back the library's dsp_sc_end.
void setEndOverride(std::function<int(int& handle)> replacement) { endOverride() = std::move(replacement); }
}  // namespace talvorn_binding

namespace norvelle_binding {
namespace {
MuxFunction& muxOverride() {
    static MuxFunction replacement;
    return replacement;
}
}  // namespace

int mux_adm(const char* bwf_adm_path, const char* wav_path, const char* out_path, int mute_mode) {
    // A set override receives all four arguments; otherwise vzk_mux_adm in libnorvelle.so is bound
    // on the first call.
    if (muxOverride()) return muxOverride()(bwf_adm_path, wav_path, out_path, mute_mode);
    using Fn = int (*)(const char*, const char*, const char*, int);
    static std::atomic<Fn> fn{nullptr};
    return bound(kNorvelle, "vzk_mux_adm", fn)(bwf_adm_path, wav_path, out_path, mute_mode);
}

void setMuxOverride(MuxFunction replacement) { muxOverride() = std::move(replacement); }
}  // namespace norvelle_binding
