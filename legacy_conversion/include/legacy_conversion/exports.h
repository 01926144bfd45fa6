// The exported interface of libVantrel.so. Results: 1 success (ConvertWAV2BWF: 2 when it kept the
// input's bext chunk), 0 failure. Paths are NUL-terminated UTF-8 strings.
#pragma once

#include <cstdint>

#if defined(VANTREL_LEGACY_BUILDING)
#define VANTREL_LEGACY_API __attribute__((visibility("default")))
#else
#define VANTREL_LEGACY_API
#endif

extern "C" {

// A stereo WAV file into two mono WAV files (channel 1 left, channel 2 right).
VANTREL_LEGACY_API int32_t SplitWave(const char* inPath, const char* outLeftPath, const char* outRightPath);

// Two mono WAV files into one stereo WAV file; preferRightBext == 1 carries the right input's bext.
VANTREL_LEGACY_API int32_t CombineWave(const char* outPath, int32_t preferRightBext, const char* inLeftPath,
                                       const char* inRightPath);

// A WAV file into a Broadcast Wave file: 1 with a new bext chunk, 2 with the input's, 0 failure.
VANTREL_LEGACY_API int32_t ConvertWAV2BWF(const char* inPath, const char* outPath);

// A stereo AIFF/AIFC file into two mono WAV files.
VANTREL_LEGACY_API int32_t SplitAIFF2WAVE(const char* inPath, const char* outLeftPath, const char* outRightPath);

// An AIFF/AIFC file into one WAV file with all its channels.
VANTREL_LEGACY_API int32_t ConvertAIFF2WAVE(const char* inPath, const char* outPath);

// A stereo AIFF/AIFC file into two mono AIFF files.
VANTREL_LEGACY_API int32_t SplitAIFF2AIFF(const char* inPath, const char* outLeftPath, const char* outRightPath);

// Format of a WAV file; every argument but inPath is an out-value the caller presets.
VANTREL_LEGACY_API int32_t GetWaveDetails(int32_t* kind, const char* inPath, int32_t* bits, int32_t* blockAlign,
                                          int32_t* dataSize, int32_t* channels, int32_t* sampleRate, int32_t* formatTag,
                                          int32_t* unused, int32_t* dataOffset, int32_t* hasBext);

// Format of an AIFF/AIFC file; every argument but inPath is an out-value the caller presets.
VANTREL_LEGACY_API int32_t GetAIFCDetails(int32_t* kind, const char* inPath, int32_t* bits, int32_t* unused4,
                                          int32_t* frames, int32_t* channels, int32_t* sampleRate, int32_t* unused8,
                                          int32_t* unused9, int32_t* unused10);

// 8-bit text to UTF-16 (terminator included); returns the UTF-16 units written or 0.
VANTREL_LEGACY_API int32_t expandField(char16_t* wideOut, const char* ansiIn);

// UTF-16 text to 8-bit text (at most 300 bytes with the terminator); returns ansiOut.
VANTREL_LEGACY_API char* shrinkField(const char16_t* wideIn, char* ansiOut);

}  // extern "C"

// Raw TripleDAT audio into a 16-bit WAV file. Exported only under its C++ (type-encoded) name.
VANTREL_LEGACY_API int32_t ConvertTDMtoWave(const char* inPath, const char* outPath, int32_t tdmSampleRate,
                                            int32_t unused, int32_t tdmChannels);
