// A headless host and overwrite prompt for whole Split and Join batches, plus small sound files made
// with libsndfile.
#pragma once

#include "batch/batch_host.h"
#include "batch/batch_run.h"
#include "batch/overwrite_prompt.h"
#include "common/library_binding.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <csignal>
#include <sndfile.h>
#include <sys/resource.h>
#include <vector>

namespace harness {

// A folder of its own for the running test function and data row, inside `dir`.
inline QString makeTestFolder(const QTemporaryDir& dir) {
    QString folder = dir.path() + u'/' + QString::fromLatin1(QTest::currentTestFunction()) +
                     (QTest::currentDataTag() ? u'-' + QString::fromLatin1(QTest::currentDataTag()) : QString());
    folder.replace(u' ', u'_');
    QDir().mkpath(folder);
    return folder;
}

// Records everything the batch tells its window. `onPump` runs at every pump with its number
// (0 is the pump after the opening lines); a test sets `cancel` from it as a Cancel click would.
struct RecordingHost final : BatchHost {
    QString log;
    int maximum = -1;
    std::vector<int> progress;
    int pumps = 0;
    bool cancel = false;
    std::function<void(int pump, RecordingHost& host)> onPump;

    void appendLog(const QString& piece) override { log += piece; }
    void setProgressRange(int max) override { maximum = max; }
    void setProgressValue(int value) override { progress.push_back(value); }
    void pumpEvents() override {
        if (onPump) onPump(pumps, *this);
        ++pumps;
    }
    bool cancelRequested() const override { return cancel; }
};

// Answers from a script; a question nobody scripted answers Cancel and is counted.
struct ScriptedOverwrite final : OverwritePrompt {
    std::deque<OverwriteAnswer> answers;
    QStringList messages;
    int unexpected = 0;
    OverwriteAnswer ask(const QString& message) override {
        messages << message;
        if (answers.empty()) {
            ++unexpected;
            return OverwriteAnswer::Cancel;
        }
        const OverwriteAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
};

inline BatchClock fixedClock(QDateTime when = QDateTime(QDate(2024, 3, 7), QTime(21, 5))) {
    return [when] { return when; };
}

// ---- sound files ---------------------------------------------------------------------------------
struct Sound {
    int channels = 2;
    int samplerate = 48000;
    int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    std::vector<short> samples;  // interleaved
    std::optional<SF_BROADCAST_INFO> bext;
};

// A ramp per channel, different for every channel and seed, so mixed-up channels show.
inline std::vector<short> ramp(int channels, int frames, int seed = 0) {
    std::vector<short> s(static_cast<size_t>(channels) * static_cast<size_t>(frames));
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            s[static_cast<size_t>(f) * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                static_cast<short>((f * 37 + c * 1000 + seed * 97) % 30000 - 15000);
    return s;
}

inline SF_BROADCAST_INFO broadcastRecord(const char* description, const char* originator) {
    SF_BROADCAST_INFO b;
    std::memset(&b, 0, sizeof b);
    std::strncpy(b.description, description, sizeof b.description);
    std::strncpy(b.originator, originator, sizeof b.originator);
    std::memcpy(b.origination_date, "2024-03-07", sizeof b.origination_date);
    std::memcpy(b.origination_time, "21:05:00", sizeof b.origination_time);
    b.time_reference_low = 48000u * 3600u;
    b.version = 1;
    return b;
}

inline bool writeSound(const QString& path, const Sound& sound) {
    SF_INFO info{};
    info.channels = sound.channels;
    info.samplerate = sound.samplerate;
    info.format = sound.format;
    SNDFILE* file = sf_open(path.toUtf8().constData(), SFM_WRITE, &info);
    if (!file) return false;
    if (sound.bext) {
        SF_BROADCAST_INFO b = *sound.bext;
        sf_command(file, SFC_SET_BROADCAST_INFO, &b, sizeof b);
    }
    const sf_count_t frames = static_cast<sf_count_t>(sound.samples.size()) / sound.channels;
    const bool ok = sf_writef_short(file, sound.samples.data(), frames) == frames;
    return sf_close(file) == 0 && ok;
}

inline Sound stereoWav(int frames, int seed = 0) {
    Sound s;
    s.samples = ramp(2, frames, seed);
    return s;
}

inline Sound monoWav(int frames, int seed = 0) {
    Sound s;
    s.channels = 1;
    s.samples = ramp(1, frames, seed);
    return s;
}

struct ReadSound {
    bool opened = false;
    SF_INFO info{};
    std::vector<short> samples;
    std::optional<SF_BROADCAST_INFO> bext;
};

inline ReadSound readSound(const QString& path) {
    ReadSound r;
    SNDFILE* file = sf_open(path.toUtf8().constData(), SFM_READ, &r.info);
    if (!file) return r;
    r.opened = true;
    r.samples.resize(static_cast<size_t>(r.info.frames * r.info.channels));
    sf_readf_short(file, r.samples.data(), r.info.frames);
    SF_BROADCAST_INFO b;
    std::memset(&b, 0, sizeof b);
    if (sf_command(file, SFC_GET_BROADCAST_INFO, &b, sizeof b) == SF_TRUE) r.bext = b;
    sf_close(file);
    return r;
}

// One channel of interleaved samples.
inline std::vector<short> channelOf(const std::vector<short>& interleaved, int channels, int channel) {
    std::vector<short> out;
    for (size_t i = static_cast<size_t>(channel); i < interleaved.size(); i += static_cast<size_t>(channels))
        out.push_back(interleaved[i]);
    return out;
}

inline std::vector<short> interleave(const std::vector<short>& left, const std::vector<short>& right) {
    std::vector<short> out;
    for (size_t i = 0; i < left.size() && i < right.size(); ++i) {
        out.push_back(left[i]);
        out.push_back(right[i]);
    }
    return out;
}

inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Writes past `bytes` fail while this lives, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};

// While this lives, ending a talvorn context ends it for real (the outputs are completed) and then
// reports a failure, as when a header cannot be written at the end of a job.
class FailingContextEnd {
public:
    FailingContextEnd() {
        using EndFn = int (*)(int&);
        const auto realEnd = reinterpret_cast<EndFn>(binding::resolve("libtalvorn.so", "dsp_sc_end"));
        talvorn_binding::setEndOverride([this, realEnd](int& handle) {
            realEnd(handle);
            ++calls;
            return 0;
        });
    }
    ~FailingContextEnd() { talvorn_binding::setEndOverride({}); }
    FailingContextEnd(const FailingContextEnd&) = delete;
    FailingContextEnd& operator=(const FailingContextEnd&) = delete;
    int calls = 0;
};

// The names in a folder, hidden ones included (a left-over temporary file shows here).
inline QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace harness
