// The COMM reading and the sample codings the AIFF converters accept.
#include <gtest/gtest.h>

#include "aiff_format.h"
#include "aiff_samples.h"
#include "chunk_builder.h"

using namespace legacy_conversion;
using fixture::Bytes;

namespace {

// Parsing must succeed exactly when a coding is expected, and give that coding. NONE passes but
// none fails, while fl32 and FL32 both pass. fl32 is accepted only at 32 bits and fl64 only at 64.
TEST(AiffCommon, CodingsByCompressionType) {
    const struct {
        const char* type;
        uint16_t bits;
        std::optional<AiffCoding> coding;
    } cases[] = {
        {"NONE", 16, AiffCoding::big_endian_pcm},
        {"twos", 8, AiffCoding::big_endian_pcm},
        {"sowt", 24, AiffCoding::little_endian_pcm},
        {"fl32", 32, AiffCoding::big_endian_float},
        {"FL32", 32, AiffCoding::big_endian_float},
        {"fl64", 64, AiffCoding::big_endian_float},
        {"FL64", 64, AiffCoding::big_endian_float},
        {"fl32", 64, std::nullopt},
        {"fl64", 32, std::nullopt},
        {"fl32", 16, std::nullopt},
        {"ulaw", 16, std::nullopt},
        {"alaw", 16, std::nullopt},
        {"ima4", 16, std::nullopt},
        {"raw ", 8, std::nullopt},
        {"none", 16, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.bits));
        // The arguments are channels, frames, bits, rate, compression type and name.
        const Bytes body = fixture::comm_aifc_body(2, 100, c.bits, 44100, c.type, "name");
        const auto common = parse_aiff_common(body, /*is_aifc=*/true);
        ASSERT_EQ(common.has_value(), c.coding.has_value());
        if (common) {
            EXPECT_EQ(common->coding, *c.coding);
        }
    }
}

// The fields come back as written. 17 bytes is one short of the 18-byte plain COMM (2 channels + 4
// frames + 2 bits + 10 rate), so that input is refused.
TEST(AiffCommon, FieldsAndLengths) {
    const Bytes body = fixture::comm_body(3, 123456, 20, 96000);
    const auto common = parse_aiff_common(body, false);
    ASSERT_TRUE(common);
    EXPECT_EQ(common->channels, 3);
    EXPECT_EQ(common->numSampleFrames, 123456u);
    EXPECT_EQ(common->sampleSize, 20);
    // The rate is kept as its raw 10-byte extended value, not converted to a number.
    EXPECT_EQ(Bytes(common->sampleRate.begin(), common->sampleRate.end()), fixture::ext80(96000));
    EXPECT_EQ(common->coding, AiffCoding::big_endian_pcm);
    EXPECT_FALSE(parse_aiff_common({body.data(), 17}, false));
    // With is_aifc set, the same 18 bytes lack a compression type and are refused.
    EXPECT_FALSE(parse_aiff_common(body, true)) << "AIFC names its compression type";
    Bytes longer = fixture::cat(body, fixture::text("ulaw"));
    EXPECT_TRUE(parse_aiff_common(longer, false)) << "plain AIFF is PCM whatever follows";
}

// The width is bits rounded up to whole bytes for 1 to 32 and for 57 to 64 bits. 0, 33 to 56, and
// above 64 give 0: for example, 20 gives 3, 57 gives 8 and 40 gives 0.
TEST(AiffCommon, BytesPerSample) {
    const struct {
        uint16_t bits;
        unsigned width;
    } cases[] = {{0, 0},  {1, 1},  {8, 1},  {12, 2}, {16, 2}, {20, 3}, {24, 3},    {32, 4},
                 {33, 0}, {40, 0}, {56, 0}, {57, 8}, {64, 8}, {65, 0}, {0xFFFF, 0}};
    for (const auto& c : cases) {
        AiffCommonChunk common;
        common.sampleSize = c.bits;
        EXPECT_EQ(aiff_bytes_per_sample(common), c.width) << c.bits;
    }
}

// The arguments are buffer, sample count, bytes per sample and coding, and the change is made in
// place. For 8-bit samples, both PCM codings flip the top bit. For wider samples, big-endian
// codings are reversed per sample and sowt is left as is.
TEST(AiffSamples, ToWave) {
    Bytes eight = {0x80, 0x00, 0x7F, 0xFF};
    aiff_samples_to_wav(eight.data(), 4, 1, AiffCoding::big_endian_pcm);
    EXPECT_EQ(eight, (Bytes{0x00, 0x80, 0xFF, 0x7F}));
    Bytes sowt_eight = {0x80, 0x00};
    aiff_samples_to_wav(sowt_eight.data(), 2, 1, AiffCoding::little_endian_pcm);
    EXPECT_EQ(sowt_eight, (Bytes{0x00, 0x80}));
    Bytes pcm24 = {1, 2, 3, 4, 5, 6};
    aiff_samples_to_wav(pcm24.data(), 2, 3, AiffCoding::big_endian_pcm);
    EXPECT_EQ(pcm24, (Bytes{3, 2, 1, 6, 5, 4}));
    Bytes sowt24 = {1, 2, 3, 4, 5, 6};
    aiff_samples_to_wav(sowt24.data(), 2, 3, AiffCoding::little_endian_pcm);
    EXPECT_EQ(sowt24, (Bytes{1, 2, 3, 4, 5, 6}));
    Bytes f64 = {1, 2, 3, 4, 5, 6, 7, 8};
    aiff_samples_to_wav(f64.data(), 1, 8, AiffCoding::big_endian_float);
    EXPECT_EQ(f64, (Bytes{8, 7, 6, 5, 4, 3, 2, 1}));
    Bytes f32 = {1, 2, 3, 4};
    // aiff_samples_to_big_endian does the reverse: big-endian PCM stays as is, and little-endian
    // PCM is reversed per sample.
    aiff_samples_to_big_endian(f32.data(), 1, 4, AiffCoding::big_endian_pcm);
    EXPECT_EQ(f32, (Bytes{1, 2, 3, 4}));
    aiff_samples_to_big_endian(f32.data(), 1, 4, AiffCoding::little_endian_pcm);
    EXPECT_EQ(f32, (Bytes{4, 3, 2, 1}));
}

}  // namespace
