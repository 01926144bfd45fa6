// The output format choice: container by extension or media type, encoding by bit depth.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "output_format.h"

namespace {

// Sets the four fields a choice reads and only then calls rebuild_layout, so the descriptor it
// returns has been rebuilt from its final channel count, width, rate and float flag.
talvorn::audio_format descriptor(int channels, int bits, int samplerate, bool is_float) {
    talvorn::audio_format f;
    f.channels = channels;
    f.bits = bits;
    f.samplerate = samplerate;
    f.is_float = is_float;
    f.rebuild_layout();
    return f;
}

// One row of the choice table. The extension and descriptor fields go in. sub_format and container
// are the preferred encoding and container, with -1 meaning none is given. expected is the whole
// libsndfile format word that must come back.
struct ChoiceCase {
    const char* extension;
    int channels, bits, samplerate;
    bool is_float;
    int sub_format, container;
    int expected;
};

class ChooseOutputFormat : public testing::TestWithParam<ChoiceCase> {};

// "Wav_2ch_16bit_48000Hz", then what else the case asks for.
std::string case_name(const ChoiceCase& c) {
    const std::string extension = c.extension;
    // Test names may hold only letters, digits and underscores, so the leading dot is dropped.
    // ".wav" gives "wav" and ".WAV" gives "WAV", which keeps those two rows apart. The empty and
    // bare-dot extensions get words of their own.
    std::string name = extension.empty() ? "NoExtension" : extension == "." ? "BareDot" : extension.substr(1);
    // A minus sign cannot appear in a name either, so -7 bits is written "Minus7bit". The row
    // ".wav", 1, -7, 48000 is therefore named "wav_1ch_Minus7bit_48000Hz".
    name += "_" + std::to_string(c.channels) + "ch_" + (c.bits < 0 ? "Minus" : "") + std::to_string(std::abs(c.bits)) +
            "bit_" + std::to_string(c.samplerate) + "Hz";
    if (c.is_float) name += "_Float";
    // Sixteen chars hold the eight hex digits of any 32-bit unsigned value plus its terminator.
    char hex[16];
    // Only values other than -1 are named. Format codes are bit-ors of flags, so they are printed
    // in hex. The two prefixes keep a sub-format apart from a container of the same value.
    if (c.sub_format != -1) {
        std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(c.sub_format));
        name += std::string("_Sub") + hex;
    }
    if (c.container != -1) {
        std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(c.container));
        name += std::string("_Container") + hex;
    }
    return name;
}

// Each row runs choose_output_format once, with its extension, a freshly built descriptor and its
// two preferences. The streamed message names the extension and bits, so a failing row can be told
// apart.
TEST_P(ChooseOutputFormat, GivesTheFirstAcceptedEncoding) {
    const auto& c = GetParam();
    EXPECT_EQ(talvorn::choose_output_format(c.extension, descriptor(c.channels, c.bits, c.samplerate, c.is_float),
                                            c.sub_format, c.container),
              c.expected)
        << c.extension << " " << c.bits << " bits";
}

// The naming lambda turns each row into its case_name, so every row needs a distinct name or the
// suite cannot be instantiated.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseOutputFormat,
    testing::Values(
        // ALAC is not accepted in WAVE, so 16-bit PCM wins; CAF takes 16-bit ALAC.
        ChoiceCase{".wav", 2, 16, 48000, false, -1, -1, SF_FORMAT_WAVEX | SF_FORMAT_PCM_16},
        ChoiceCase{".caf", 2, 16, 48000, false, -1, -1, SF_FORMAT_CAF | SF_FORMAT_ALAC_16},
        ChoiceCase{".aif", 2, 24, 48000, false, -1, -1, SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
        ChoiceCase{".aif", 2, 20, 48000, false, -1, -1, SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
        ChoiceCase{".wav", 2, 32, 48000, true, -1, -1, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT},
        ChoiceCase{".wav", 2, 32, 48000, false, -1, -1, SF_FORMAT_WAVEX | SF_FORMAT_PCM_32},
        ChoiceCase{".wav", 2, 64, 48000, true, -1, -1, SF_FORMAT_WAVEX | SF_FORMAT_DOUBLE},
        ChoiceCase{".wav", 1, 8, 44100, false, -1, -1, SF_FORMAT_WAVEX | SF_FORMAT_PCM_U8},
        // Nothing is accepted for 0 channels: the bare container.
        ChoiceCase{".wav", 0, 16, 48000, false, -1, -1, SF_FORMAT_WAVEX},
        // The sub-format is tried first.
        ChoiceCase{".wav", 2, 16, 48000, false, SF_FORMAT_FLOAT, SF_FORMAT_AIFF, SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
        // A refused sub-format falls back to the ordinary order.
        ChoiceCase{".wav", 2, 16, 48000, false, SF_FORMAT_ALAC_16, -1, SF_FORMAT_WAVEX | SF_FORMAT_PCM_16},
        // Capitals, a trailing dot, no extension, an unknown extension.
        ChoiceCase{".WAV", 2, 16, 48000, false, -1, -1, SF_FORMAT_WAVEX | SF_FORMAT_PCM_16},
        ChoiceCase{".AiFf", 1, 16, 48000, false, -1, -1, SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        ChoiceCase{".", 1, 16, 48000, false, -1, -1, SF_FORMAT_RAW | SF_FORMAT_PCM_16},
        ChoiceCase{"", 1, 16, 48000, false, -1, -1, SF_FORMAT_WAVEX | SF_FORMAT_PCM_16},
        ChoiceCase{".xyz", 1, 16, 48000, false, -1, -1, SF_FORMAT_WAVEX | SF_FORMAT_PCM_16},
        ChoiceCase{".w64", 1, 24, 96000, false, -1, -1, SF_FORMAT_W64 | SF_FORMAT_PCM_24},
        ChoiceCase{".rf64", 6, 24, 48000, false, -1, -1, SF_FORMAT_RF64 | SF_FORMAT_PCM_24},
        ChoiceCase{".flac", 2, 24, 48000, false, -1, -1, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        // FLAC has no float: a float descriptor ends at the widest integer FLAC takes.
        ChoiceCase{".flac", 2, 32, 48000, true, -1, -1, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        // Odd widths go straight to the general list, which starts at 32-bit PCM.
        ChoiceCase{".wav", 1, 0, 48000, false, -1, -1, SF_FORMAT_WAVEX | SF_FORMAT_PCM_32},
        ChoiceCase{".wav", 1, 48, 48000, false, -1, -1, SF_FORMAT_WAVEX | SF_FORMAT_PCM_32},
        ChoiceCase{".wav", 1, -7, 48000, false, -1, -1, SF_FORMAT_WAVEX | SF_FORMAT_PCM_32},
        ChoiceCase{".wav", 1, 2147483647, 48000, false, -1, -1, SF_FORMAT_WAVEX | SF_FORMAT_PCM_32},
        // The AIFF container with the big-endian flag.
        ChoiceCase{".wav", 2, 16, 44100, false, -1, SF_ENDIAN_BIG | SF_FORMAT_AIFF,
                   SF_ENDIAN_BIG | SF_FORMAT_AIFF | SF_FORMAT_PCM_16}),
    [](const testing::TestParamInfo<ChoiceCase>& param_info) { return case_name(param_info.param); });

TEST(ContainerForExtension, FollowsTheTable) {
    struct Entry {
        const char* extension;
        int container;
    };
    // ".wav" maps to WAVEX rather than plain WAV, and so do the empty extension, the unlisted
    // ".mp3" and "wav" with no dot. Among these odd cases, only "." maps to RAW.
    for (auto e : {Entry{".wav", SF_FORMAT_WAVEX}, Entry{".w64", SF_FORMAT_W64},   Entry{".rf64", SF_FORMAT_RF64},
                   Entry{".aif", SF_FORMAT_AIFF},  Entry{".aiff", SF_FORMAT_AIFF}, Entry{".aifc", SF_FORMAT_AIFF},
                   Entry{".au", SF_FORMAT_AU},     Entry{".paf", SF_FORMAT_PAF},   Entry{".svx", SF_FORMAT_SVX},
                   Entry{".nist", SF_FORMAT_NIST}, Entry{".sph", SF_FORMAT_NIST},  Entry{".voc", SF_FORMAT_VOC},
                   Entry{".sf", SF_FORMAT_IRCAM},  Entry{".mat", SF_FORMAT_MAT4},  Entry{".pvf", SF_FORMAT_PVF},
                   Entry{".xi", SF_FORMAT_XI},     Entry{".htk", SF_FORMAT_HTK},   Entry{".sds", SF_FORMAT_SDS},
                   Entry{".avr", SF_FORMAT_AVR},   Entry{".sd2", SF_FORMAT_SD2},   Entry{".flac", SF_FORMAT_FLAC},
                   Entry{".caf", SF_FORMAT_CAF},   Entry{".wve", SF_FORMAT_WVE},   Entry{".ogg", SF_FORMAT_OGG},
                   Entry{".oga", SF_FORMAT_OGG},   Entry{".mpc", SF_FORMAT_MPC2K}, Entry{".raw", SF_FORMAT_RAW},
                   Entry{".pcm", SF_FORMAT_RAW},   Entry{".dbl", SF_FORMAT_RAW},   Entry{".", SF_FORMAT_RAW},
                   Entry{"", SF_FORMAT_WAVEX},     Entry{".mp3", SF_FORMAT_WAVEX}, Entry{"wav", SF_FORMAT_WAVEX}})
        EXPECT_EQ(talvorn::container_for_extension(e.extension), e.container) << e.extension;
}

TEST(ExtensionOf, TakesTheLastDotOfTheFileName) {
    // The dot must lie in the last path component, so "/a/b.d/song" has no extension. A trailing
    // dot gives ".", and the names "." and ".." give no extension at all.
    EXPECT_EQ(talvorn::extension_of("/a/b/song.take2.WAV"), ".WAV");
    EXPECT_EQ(talvorn::extension_of("/a/b.d/song"), "");
    EXPECT_EQ(talvorn::extension_of("/a/b/song."), ".");
    EXPECT_EQ(talvorn::extension_of("/a/b/."), "");
    EXPECT_EQ(talvorn::extension_of("/a/b/.."), "");
    EXPECT_EQ(talvorn::extension_of("name.aif"), ".aif");
    EXPECT_EQ(talvorn::extension_of(""), "");
}

TEST(ContainerForMediaType, FollowsTheInterfaceCodes) {
    // Both 9 and 0x90000 give big-endian AIFF. 0 gives 0, while -1 and 65535 give the same value.
    // 65536 and a full FLAC format word come back unchanged.
    EXPECT_EQ(talvorn::container_for_media_type(1), SF_FORMAT_WAV);
    EXPECT_EQ(talvorn::container_for_media_type(2), SF_FORMAT_AIFF);
    EXPECT_EQ(talvorn::container_for_media_type(9), SF_ENDIAN_BIG | SF_FORMAT_AIFF);
    EXPECT_EQ(talvorn::container_for_media_type(0x90000), SF_ENDIAN_BIG | SF_FORMAT_AIFF);
    EXPECT_EQ(talvorn::container_for_media_type(19), SF_FORMAT_WAVEX);
    EXPECT_EQ(talvorn::container_for_media_type(0x17), SF_FORMAT_FLAC);
    EXPECT_EQ(talvorn::container_for_media_type(0), 0);
    EXPECT_EQ(talvorn::container_for_media_type(-1), static_cast<int>(0xFFFF0000u));
    EXPECT_EQ(talvorn::container_for_media_type(65535), static_cast<int>(0xFFFF0000u));
    EXPECT_EQ(talvorn::container_for_media_type(65536), 65536);
    EXPECT_EQ(talvorn::container_for_media_type(SF_FORMAT_FLAC | SF_FORMAT_PCM_24), SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
}

}  // namespace

// libsndfile sizes an ALAC file's packet table for two bytes a packet; an encoding whose packets
// can take three is left out past 76 packets, so closing the file cannot run over that table.
TEST(AlacTableMayOverflow, OnlyWidePacketsPastSeventySixOfThem) {
    // format is a whole libsndfile format word, and frames is the total length written. overflows
    // says whether the encoding must be left out for that length.
    struct Entry {
        int format;
        int channels;
        uint64_t frames;
        bool overflows;
    };
    // The limit is 76 packets of 4096 frames each: 76 × 4096 = 311296 frames.
    constexpr uint64_t kLimit = uint64_t{76} * 4096;
    // Stereo 16-bit and mono 32-bit, whose raw 4096-frame packets both reach 16384 bytes, turn
    // true at kLimit + 1, and so does six-channel 20-bit. Mono 24-bit (12288 bytes raw) stays
    // false even at a hundred times the limit. PCM in CAF and 24-bit FLAC are not ALAC encodings
    // and stay false.
    for (auto e : {Entry{SF_FORMAT_CAF | SF_FORMAT_ALAC_16, 2, kLimit + 1, true},
                   Entry{SF_FORMAT_CAF | SF_FORMAT_ALAC_16, 2, kLimit, false},
                   Entry{SF_FORMAT_CAF | SF_FORMAT_ALAC_24, 1, 100 * kLimit, false},
                   Entry{SF_FORMAT_CAF | SF_FORMAT_ALAC_32, 1, kLimit + 1, true},
                   Entry{SF_FORMAT_CAF | SF_FORMAT_ALAC_20, 6, kLimit + 1, true},
                   Entry{SF_FORMAT_CAF | SF_FORMAT_PCM_24, 8, 100 * kLimit, false},
                   Entry{SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, 100 * kLimit, false}})
        EXPECT_EQ(talvorn::alac_table_may_overflow(e.format, e.channels, e.frames), e.overflows)
            << std::hex << e.format << std::dec << " " << e.channels << " " << e.frames;
}
