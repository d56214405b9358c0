#include "formats/LMP3Source.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "base/LTrace.h"

namespace sonetto {

namespace {

constexpr int kInitialFrames = 8;

uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

} // namespace

LMP3Source::LMP3Source(const std::string& fileName) : LSoundSourceBase(44100, 2, kWidePeakBound) {
    if (!m_input.Open(fileName.c_str())) {
        LTRACE("LMP3Source::LMP3Source cannot open %s", fileName.c_str());
        SetState(kSourceOpenFailed);
        return;
    }
    // The last 128 bytes are left out only when they hold an ID3v1 block; a file without one is
    // decoded to its last frame.
    m_dataSize = m_input.FileSize();
    uint8_t tag[3];
    if (m_dataSize >= 128 && m_input.ReadAt(m_dataSize - 128, tag, 3) == 3 &&
        std::memcmp(tag, "TAG", 3) == 0)
        m_dataSize -= 128;
    m_input.SetDataEnd(m_dataSize);
    if (!DecodeInitialHeader()) {
        LTRACE("LMP3Source::DecodeInitialHeader no Layer III frame in %s", fileName.c_str());
        SetState(kSourceBadFormat);
        return;
    }
    SetSampleRate(m_reference.SampleRate());
    SetChannels(m_reference.Channels());
    m_frame.resize(static_cast<size_t>(m_samplesPerFrame) * m_reference.Channels());
    // The tag's numbers are used only with a frame count that holds, and only when they leave
    // some of the stream: a damaged tag decodes as whole frames.
    if (m_tagDelay >= 0 && m_vbrFrames > 0) {
        const int64_t start = int64_t{m_tagDelay} + kDecoderDelay;
        const int64_t end = std::min(m_length, m_length - m_tagPadding + kDecoderDelay);
        if (start < end) {
            m_trimStart = start;
            m_signalEnd = end;
            SeekStream(m_trimStart);
        } else {
            LTRACE("LMP3Source::LMP3Source encoder delay %d and padding %d ignored", m_tagDelay,
                   m_tagPadding);
        }
    }
}

void LMP3Source::ReadEncoderTag(const uint8_t* body, int32_t size, int32_t xing) {
    // Behind the "Xing" word: the flags, then the frame count, the byte count, the table of
    // contents and the quality as the flags name them; the encoder tag follows.
    const uint32_t flags = BigEndian32(body + xing + 4);
    int32_t at = xing + 8;
    if (flags & 1)
        at += 4;
    if (flags & 2)
        at += 4;
    if (flags & 4)
        at += 100;
    if (flags & 8)
        at += 4;
    if (at + 24 > size)
        return;
    const uint8_t* tag = body + at;
    if (std::memcmp(tag, "LAME", 4) != 0 && std::memcmp(tag, "Lavf", 4) != 0 &&
        std::memcmp(tag, "Lavc", 4) != 0)
        return;
    // Bytes 21 ... 23: the delay and the padding, 12 bits each.
    m_tagDelay = (tag[21] << 4) | (tag[22] >> 4);
    m_tagPadding = ((tag[22] & 0x0F) << 8) | tag[23];
}

int64_t LMP3Source::Length() const {
    // A stream that ends early (a file cut short) ends the source there too.
    return std::max<int64_t>(std::min(m_length, m_signalEnd) - m_trimStart, 0);
}

bool LMP3Source::DecodeInitialHeader() {
    double bitRateSum = 0;
    int frames = 0;
    bool first = true;
    MP3Header header;
    while (frames < kInitialFrames && header.ReadHeader(m_input, first)) {
        const int64_t frameStart = m_input.Position() - 4;
        const int32_t rest = header.FrameBytes() - 4;
        if (!first) {
            m_input.Skip(rest);
            bitRateSum += header.bitRate;
            ++frames;
            continue;
        }
        first = false;
        m_reference = header;
        m_samplesPerFrame = header.SamplesPerFrame();
        m_audioStart = frameStart;
        // A frame whose side information is all zero and that carries a VBR header holds no
        // audio: "Xing" (or "Info", its constant-bit-rate form) right behind the side
        // information, "VBRI" 32 bytes behind the header.
        uint8_t body[MP3Header::kMaxFrameBytes] = {};
        const int32_t got = m_input.Read(body, rest);
        const int32_t sideStart = header.CrcBytes();
        const int32_t sideEnd = sideStart + header.SideInfoBytes();
        const bool silent =
            std::all_of(body + sideStart, body + sideEnd, [](uint8_t b) { return b == 0; });
        int64_t count = -1;
        if (silent && got >= sideEnd + 12 &&
            (std::memcmp(body + sideEnd, "Xing", 4) == 0 ||
             std::memcmp(body + sideEnd, "Info", 4) == 0)) {
            if (BigEndian32(body + sideEnd + 4) & 1)
                count = BigEndian32(body + sideEnd + 8);
            else
                count = 0;
            ReadEncoderTag(body, got, sideEnd);
        } else if (silent && got >= 32 + 18 && std::memcmp(body + 32, "VBRI", 4) == 0) {
            count = BigEndian32(body + 32 + 14);
        }
        if (count < 0) { // an ordinary audio frame
            bitRateSum += header.bitRate;
            ++frames;
            continue;
        }
        m_audioStart = frameStart + header.FrameBytes();
        // A count the data cannot hold (more frames than bytes for the smallest frame) is not
        // believed; the length is then estimated as without one.
        if (count > 0 && count * header.MinFrameBytes() <= m_dataSize - m_audioStart) {
            m_vbrFrames = count;
            break;
        }
        LTRACE("LMP3Source::DecodeInitialHeader VBR frame count %lld ignored",
               static_cast<long long>(count));
    }
    if (first)
        return false;

    m_input.Seek(m_audioStart);
    m_confirmNext = false; // the first frame was found and proven above
    const int64_t audioBytes = std::max<int64_t>(m_dataSize - m_audioStart, 0);
    if (m_vbrFrames > 0) {
        m_averageFrameBytes = static_cast<double>(audioBytes) / static_cast<double>(m_vbrFrames);
        m_length = std::min<int64_t>(m_vbrFrames * m_samplesPerFrame, INT32_MAX);
    } else {
        const double bitRate = frames > 0 ? bitRateSum / frames : m_reference.bitRate;
        m_averageFrameBytes =
            (m_reference.version == 0 ? 144 : 72) * bitRate / m_reference.SampleRate();
        m_length = 0;
        EstimateLength();
    }
    return true;
}

void LMP3Source::EstimateLength() {
    const double frames =
        std::trunc(static_cast<double>(m_input.DataLeft()) / m_averageFrameBytes + 0.9);
    m_length = std::min<int64_t>(static_cast<int64_t>(frames) * m_samplesPerFrame + m_streamPos,
                                 INT32_MAX);
}

bool LMP3Source::DecodeHeader(MP3Header& header) {
    for (int tries = 0; tries < kHeaderTries; ++tries) {
        if (!header.ReadHeader(m_input, m_confirmNext))
            return false;
        m_confirmNext = false;
        if (header.SameStream(m_reference))
            return true;
        m_input.Skip(header.FrameBytes() - 4);
    }
    return false;
}

bool LMP3Source::DecodeFrame(LSample* out, bool warmingUp) {
    // A true VBR count ends the stream there, so that every way of reading agrees on the end.
    if (m_vbrFrames > 0 && m_streamPos >= m_length)
        return false;
    MP3Header header;
    while (DecodeHeader(header)) {
        const int32_t size = header.FrameBytes();
        std::memcpy(m_frameBytes, header.raw, 4);
        if (m_input.Read(m_frameBytes + 4, size - 4) < size - 4)
            return false; // a frame cut short by the end of the data
        const bool decoded = m_decoder.DecodeFrame(m_frameBytes, size, out);
        if (decoded || warmingUp) {
            m_streamPos += m_samplesPerFrame;
            if (m_vbrFrames == 0)
                EstimateLength();
            return true;
        }
    }
    return false;
}

void LMP3Source::Read(LSample* buffer, int32_t frames) {
    if (frames <= 0)
        return;
    const int channels = GetChannels();
    const int64_t start = m_position;
    m_position += frames;
    if (!IsOk() || start > Length()) {
        std::fill_n(buffer, static_cast<int64_t>(frames) * channels, 0);
        return;
    }
    LSample* out = buffer;
    int64_t wanted = frames;
    if (start < 0) { // the part before the start is silence
        const int64_t lead = std::min<int64_t>(wanted, -start);
        std::fill_n(out, lead * channels, 0);
        out += lead * channels;
        wanted -= lead;
    }
    // The encoder's padding is not served: what lies past a trimmed end is silence.
    int64_t after = 0;
    if (m_signalEnd != INT64_MAX) {
        const int64_t left = std::max<int64_t>(Length() - std::max<int64_t>(start, 0), 0);
        after = std::max<int64_t>(wanted - left, 0);
        wanted -= after;
    }
    while (wanted > 0) {
        if (m_frameNext < m_frameHeld) {
            const int64_t take = std::min<int64_t>(wanted, m_frameHeld - m_frameNext);
            std::copy_n(m_frame.begin() + static_cast<ptrdiff_t>(m_frameNext) * channels,
                        take * channels, out);
            out += take * channels;
            wanted -= take;
            m_frameNext += static_cast<int32_t>(take);
            continue;
        }
        if (m_ended)
            break;
        const bool whole = wanted >= m_samplesPerFrame;
        if (!DecodeFrame(whole ? out : m_frame.data())) {
            // The stream has ended: the length becomes what was reached.
            m_ended = true;
            m_length = std::min(m_length, m_streamPos);
            break;
        }
        if (whole) {
            out += static_cast<int64_t>(m_samplesPerFrame) * channels;
            wanted -= m_samplesPerFrame;
        } else {
            m_frameNext = 0;
            m_frameHeld = m_samplesPerFrame;
        }
    }
    std::fill_n(out, (wanted + after) * channels, 0);
}

int32_t LMP3Source::GetPositionSample() {
    return static_cast<int32_t>(std::clamp<int64_t>(m_position, INT32_MIN, INT32_MAX));
}

int32_t LMP3Source::GetEndSample() {
    return static_cast<int32_t>(Length());
}

void LMP3Source::Seek(int32_t frame) {
    m_position = frame;
    if (!IsOk())
        return;
    SeekStream(std::clamp<int64_t>(frame, 0, Length()) + m_trimStart);
}

void LMP3Source::SeekStream(int64_t p) {
    p = std::clamp<int64_t>(p, 0, m_length);
    const int64_t n = p / m_samplesPerFrame;
    const int32_t offset = static_cast<int32_t>(p % m_samplesPerFrame);
    const int64_t warmUp = std::min<int64_t>(kWarmUpFrames, n);
    // Frames are counted from the first audio frame, so a tag in front does not shift the guess.
    // The search for the frame's header starts half a frame early: frame starts are the predicted
    // offsets rounded either way, and a search from one byte past a start would find the frame
    // after it.
    const double predicted = static_cast<double>(n - warmUp) * m_averageFrameBytes;
    const int64_t byte =
        m_audioStart +
        static_cast<int64_t>(std::trunc(std::max(predicted - m_averageFrameBytes / 2, 0.0)));
    m_input.Seek(std::min(byte, m_dataSize));
    m_confirmNext = byte != m_audioStart;
    m_decoder.Reset();
    m_ended = false;
    m_frameNext = m_frameHeld = 0;
    m_streamPos = (n - warmUp) * m_samplesPerFrame;
    // The frames before the wanted one rebuild the bit reservoir and the overlap; their output is
    // not used.
    for (int64_t i = 0; i < warmUp; ++i)
        if (!DecodeFrame(m_frame.data(), true)) {
            m_ended = true;
            m_length = std::min(m_length, m_streamPos);
            return;
        }
    if (DecodeFrame(m_frame.data())) {
        m_frameNext = offset;
        m_frameHeld = m_samplesPerFrame;
    } else {
        m_ended = true;
        m_length = std::min(m_length, m_streamPos);
    }
}

} // namespace sonetto
