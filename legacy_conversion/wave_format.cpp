#include "wave_format.h"

#include <cstring>

#include "byte_order.h"
#include "byte_stream.h"

namespace vantrel::legacy {

WaveFormatChunk DecodeWaveFormat(const uint8_t* b) {
    WaveFormatChunk f;
    f.formatTag = ReadUInt16LE(b);
    f.channels = ReadUInt16LE(b + 2);
    f.sampleRate = ReadUInt32LE(b + 4);
    f.byteRate = ReadUInt32LE(b + 8);
    f.blockAlign = ReadUInt16LE(b + 12);
    f.bitsPerSample = ReadUInt16LE(b + 14);
    return f;
}

void EncodeWaveFormat(const WaveFormatChunk& f, uint8_t* b) {
    WriteUInt16LE(f.formatTag, b);
    WriteUInt16LE(f.channels, b + 2);
    WriteUInt32LE(f.sampleRate, b + 4);
    WriteUInt32LE(f.byteRate, b + 8);
    WriteUInt16LE(f.blockAlign, b + 12);
    WriteUInt16LE(f.bitsPerSample, b + 14);
}

bool WriteRiffHeader(ByteStream& out, uint32_t riff_size) {
    uint8_t header[12] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    WriteUInt32LE(riff_size, header + 4);
    return out.Write(header, sizeof header);
}

bool WriteChunkHeader(ByteStream& out, const char* id, uint32_t size) {
    uint8_t header[8];
    std::memcpy(header, id, 4);
    WriteUInt32LE(size, header + 4);
    return out.Write(header, sizeof header);
}

bool FinishRiffHeader(ByteStream& out) {
    const uint64_t length = out.Length();
    if (length < 12 || length > kMaxRiffLength) return false;
    return out.Seek(0) && WriteRiffHeader(out, static_cast<uint32_t>(length - 8));
}

}  // namespace vantrel::legacy
