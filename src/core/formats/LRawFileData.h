#pragma once
// The building blocks of the simple sample-data formats (raw, AU, AIFF, and the PCM data of WAV
// files): a source that reads fixed-size samples from a region of a file, and a sink that writes
// them behind an optional header that a per-format header writer puts at the start.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/LFileHandle.h"
#include "stream/LSoundSinkBase.h"
#include "stream/LSoundSourceBase.h"

namespace sonetto {

// The seven raw codecs, numbered as the "Codec" setting stores them.
enum LRawCodec : uint8_t {
    kRawDialogicAdpcm = 0,
    kRawMuLaw = 1,
    kRawALaw = 2,
    kRawPcm16LE = 3,
    kRawPcm8Unsigned = 4,
    kRawPcm8Signed = 5,
    kRawPcm16BE = 6,
    kRawCodecCount = 7,
};

// Conversions of the sample codecs 1 to 6 (the ADPCM codec 0 is a coder of its own).
struct LRawSampleCodec {
    size_t bytesPerSample;
    int32_t peakBound;
    void (*decode)(const uint8_t* in, LSample* out, size_t count);
    void (*encode)(const LSample* in, uint8_t* out, size_t count);

    // The codec's conversions, or nothing for codec 0 and unknown numbers.
    static const LRawSampleCodec* Find(uint8_t codec);
};

class LRawFileDataSoundSourceBase : public LSoundSourceBase {
public:
    static constexpr int64_t kToEndOfFile = -1;

    // Samples start at `dataStart`. A length of kToEndOfFile is taken from the file's size at
    // every query, so a file that another program is still writing reads to its current end.
    // 0 bytes per frame give state 3 (2 are used), a file that is not open state 4.
    LRawFileDataSoundSourceBase(LFileHandle file, int64_t dataStart, int64_t lengthFrames,
                                int32_t sampleRate, uint8_t channels, size_t bytesPerSample,
                                int32_t peakBound);

    // Frames before 0 and beyond the length read as silence; so does any part the file does not
    // hold (a length larger than the file, or a read error).
    void Read(LSample* buffer, int32_t frames) override;
    int32_t GetPositionSample() override { return m_position; }
    int32_t GetEndSample() override;
    // Any position is accepted; a negative one yields silence until frame 0 is reached.
    void Seek(int32_t frame) override { m_position = frame; }

protected:
    // Converts `count` file samples to framework samples.
    virtual void Convert(const uint8_t* in, LSample* out, size_t count) = 0;

    const LFileHandle& File() const { return m_file; }
    int64_t BytesPerFrame() const { return m_bytesPerFrame; }
    void SetLength(int64_t lengthFrames) { m_length = lengthFrames; }

private:
    int64_t Length() const;
    void ReadBlock(LSample* out, int32_t frames);

    LFileHandle m_file;
    int64_t m_dataStart;
    int64_t m_bytesPerFrame;
    int32_t m_position = 0;
    int64_t m_length;
    std::vector<uint8_t> m_buffer;
};

// The source of one raw sample codec (1 to 6).
class LRawFileDataSoundSource final : public LRawFileDataSoundSourceBase {
public:
    LRawFileDataSoundSource(const LRawSampleCodec& codec, LFileHandle file, int64_t dataStart,
                            int64_t lengthFrames, int32_t sampleRate, uint8_t channels)
        : LRawFileDataSoundSourceBase(std::move(file), dataStart, lengthFrames, sampleRate,
                                      channels, codec.bytesPerSample, codec.peakBound),
          m_decode(codec.decode) {}

protected:
    void Convert(const uint8_t* in, LSample* out, size_t count) override {
        m_decode(in, out, count);
    }

private:
    void (*m_decode)(const uint8_t*, LSample*, size_t);
};

class LRawFileDataSoundSinkBase : public LSoundSinkBase {
public:
    // Writes the header at the start of the file (`final` once the data is complete) and returns
    // its size; raw files have none.
    using HeaderWriter = std::function<size_t(LRawFileDataSoundSinkBase& sink, bool final)>;

    ~LRawFileDataSoundSinkBase() override { Close(); }

    void Write(const LSample* buffer, int32_t frames) override;
    // Writes the final header and closes the file.
    void Close() override;
    // Only backwards (or to the current frame): the file is cut there. Forward seeks are ignored.
    void Seek(int32_t frame) override;

    // For header writers.
    bool WriteHeaderBytes(const std::vector<uint8_t>& bytes);
    int64_t DataBytes() const { return int64_t{GetPosition()} * m_bytesPerFrame; }

protected:
    // Creates `path` anew (state bit 0 when it cannot be) and writes the first header.
    LRawFileDataSoundSinkBase(const std::string& path, int32_t sampleRate, uint8_t channels,
                              size_t bytesPerSample, HeaderWriter header);
    virtual void Convert(const LSample* in, uint8_t* out, size_t count) = 0;

private:
    LFileHandle m_file;
    int64_t m_bytesPerFrame;
    int64_t m_headerBytes = 0;
    HeaderWriter m_header;
    std::vector<uint8_t> m_buffer;
};

// The sink of one raw sample codec (1 to 6).
class LRawFileDataSoundSink final : public LRawFileDataSoundSinkBase {
public:
    LRawFileDataSoundSink(const LRawSampleCodec& codec, const std::string& path, int32_t sampleRate,
                          uint8_t channels, HeaderWriter header = {})
        : LRawFileDataSoundSinkBase(path, sampleRate, channels, codec.bytesPerSample,
                                    std::move(header)),
          m_encode(codec.encode) {}

protected:
    void Convert(const LSample* in, uint8_t* out, size_t count) override {
        m_encode(in, out, count);
    }

private:
    void (*m_encode)(const LSample*, uint8_t*, size_t);
};

} // namespace sonetto
