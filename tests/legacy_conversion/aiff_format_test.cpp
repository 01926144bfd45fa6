// The COMM reading and the sample codings the AIFF converters accept.
#include <gtest/gtest.h>

#include "aiff_format.h"
#include "aiff_samples.h"
#include "chunk_builder.h"

using namespace vantrel::legacy;
using fixture::Bytes;

namespace {

TEST(AiffCommon, CodingsByCompressionType) {
    const struct {
        const char* type;
        uint16_t bits;
        std::optional<AiffCoding> coding;
    } cases[] = {
        {"NONE", 16, AiffCoding::BigEndianPcm},
        {"twos", 8, AiffCoding::BigEndianPcm},
        {"sowt", 24, AiffCoding::LittleEndianPcm},
        {"fl32", 32, AiffCoding::BigEndianFloat},
        {"FL32", 32, AiffCoding::BigEndianFloat},
        {"fl64", 64, AiffCoding::BigEndianFloat},
        {"FL64", 64, AiffCoding::BigEndianFloat},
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
        const Bytes body = fixture::comm_aifc_body(2, 100, c.bits, 44100, c.type, "name");
        const auto common = ParseAiffCommon(body, /*isAifc=*/true);
        ASSERT_EQ(common.has_value(), c.coding.has_value());
        if (common) {
            EXPECT_EQ(common->coding, *c.coding);
        }
    }
}

TEST(AiffCommon, FieldsAndLengths) {
    const Bytes body = fixture::comm_body(3, 123456, 20, 96000);
    const auto common = ParseAiffCommon(body, false);
    ASSERT_TRUE(common);
    EXPECT_EQ(common->channels, 3);
    EXPECT_EQ(common->numSampleFrames, 123456u);
    EXPECT_EQ(common->sampleSize, 20);
    EXPECT_EQ(Bytes(common->sampleRate.begin(), common->sampleRate.end()), fixture::ext80(96000));
    EXPECT_EQ(common->coding, AiffCoding::BigEndianPcm);
    EXPECT_FALSE(ParseAiffCommon({body.data(), 17}, false));
    EXPECT_FALSE(ParseAiffCommon(body, true)) << "AIFC names its compression type";
    Bytes longer = fixture::cat(body, fixture::text("ulaw"));
    EXPECT_TRUE(ParseAiffCommon(longer, false)) << "plain AIFF is PCM whatever follows";
}

TEST(AiffCommon, BytesPerSample) {
    const struct {
        uint16_t bits;
        unsigned width;
    } cases[] = {{0, 0},  {1, 1},  {8, 1},  {12, 2}, {16, 2}, {20, 3}, {24, 3},    {32, 4},
                 {33, 0}, {40, 0}, {56, 0}, {57, 8}, {64, 8}, {65, 0}, {0xFFFF, 0}};
    for (const auto& c : cases) {
        AiffCommonChunk common;
        common.sampleSize = c.bits;
        EXPECT_EQ(AiffBytesPerSample(common), c.width) << c.bits;
    }
}

TEST(AiffSamples, ToWave) {
    Bytes eight = {0x80, 0x00, 0x7F, 0xFF};
    AiffSamplesToWav(eight.data(), 4, 1, AiffCoding::BigEndianPcm);
    EXPECT_EQ(eight, (Bytes{0x00, 0x80, 0xFF, 0x7F}));
    Bytes sowtEight = {0x80, 0x00};
    AiffSamplesToWav(sowtEight.data(), 2, 1, AiffCoding::LittleEndianPcm);
    EXPECT_EQ(sowtEight, (Bytes{0x00, 0x80}));
    Bytes pcm24 = {1, 2, 3, 4, 5, 6};
    AiffSamplesToWav(pcm24.data(), 2, 3, AiffCoding::BigEndianPcm);
    EXPECT_EQ(pcm24, (Bytes{3, 2, 1, 6, 5, 4}));
    Bytes sowt24 = {1, 2, 3, 4, 5, 6};
    AiffSamplesToWav(sowt24.data(), 2, 3, AiffCoding::LittleEndianPcm);
    EXPECT_EQ(sowt24, (Bytes{1, 2, 3, 4, 5, 6}));
    Bytes f64 = {1, 2, 3, 4, 5, 6, 7, 8};
    AiffSamplesToWav(f64.data(), 1, 8, AiffCoding::BigEndianFloat);
    EXPECT_EQ(f64, (Bytes{8, 7, 6, 5, 4, 3, 2, 1}));
    Bytes f32 = {1, 2, 3, 4};
    AiffSamplesToBigEndian(f32.data(), 1, 4, AiffCoding::BigEndianPcm);
    EXPECT_EQ(f32, (Bytes{1, 2, 3, 4}));
    AiffSamplesToBigEndian(f32.data(), 1, 4, AiffCoding::LittleEndianPcm);
    EXPECT_EQ(f32, (Bytes{4, 3, 2, 1}));
}

}  // namespace
