/*
 * Turns stored encoder options and the document's format into argument lists for command-line
 * encoders, and recognises their output by its first bytes. The rate and channel count put in the
 * returned command describe the PCM to be sent, so they must agree with what the arguments tell
 * the encoder about its raw input. The MP3 builder may choose another rate or fewer channels than
 * the document has, and the FLAC one takes both from its settings. The Ogg and AAC builders keep
 * the document's format and share the start of their argument list and the bit-rate cap.
 */
#include "formats/LEncodePipe.h"

#include <algorithm>
#include <cstdio>

namespace sonetto {

namespace {

std::string Number(int64_t value) {
    return std::to_string(value);
}

// The rate in kHz with three decimals, as lame takes it: 44100 gives "44.100".
std::string KiloHertz(int32_t rate) {
    char text[32];
    // The precision pads the remainder with zeros: 22050 gives "22.050", where a plain %d would
    // give "22.50", another rate.
    std::snprintf(text, sizeof text, "%d.%.3d", rate / 1000, rate % 1000);
    return text;
}

// The comparisons exclude their end points, so a listed rate such as 24000 passes through
// unchanged. Values between are moved up or down by range: 46000 and 40000 give 44100, 30000 gives
// 32000, 23000 gives 22050 and 12000 gives 11025. Rates above 48000 come back as they are, so the
// caller limits them first.
int32_t SnapMpegRate(int32_t r) {
    if (r > 44100 && r < 48000)
        return 44100;
    if (r > 32000 && r < 44100)
        return 44100;
    if (r > 24000 && r < 32000)
        return 32000;
    if (r > 22050 && r < 24000)
        return 22050;
    if (r > 16000 && r < 22050)
        return 22050;
    if (r > 11025 && r < 16000)
        return 11025;
    if (r > 8000 && r < 11025)
        return 11025;
    if (r < 8000)
        return 8000;
    return r;
}

// The encoders that read raw PCM of the document's format: the program, its channels and rate.
LEncoderCommand RawInputCommand(const std::string& program, uint8_t channels, int32_t sampleRate) {
    LEncoderCommand command;
    command.sampleRate = sampleRate;
    command.channels = channels;
    command.arguments = {program, "-C", Number(channels), "-R", Number(sampleRate)};
    return command;
}

} // namespace

bool LEncoderOutputHasSignature(LSaveWriter writer, std::span<const uint8_t> head) {
    // The size is tested before the comparison, so a head shorter than the text, or an empty one,
    // is a mismatch and is not read past its end.
    const auto starts = [&](std::string_view text, size_t at = 0) {
        return head.size() >= at + text.size() &&
               std::equal(text.begin(), text.end(), head.begin() + static_cast<ptrdiff_t>(at),
                          [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
    };
    const bool sync = head.size() >= 2 && head[0] == 0xFF;
    switch (writer) {
    case LSaveWriter::Mp3:
        // An MPEG frame starts with eleven set bits: the whole first byte and the top three bits
        // of the second.
        return starts("ID3") || (sync && (head[1] & 0xE0) == 0xE0);
    case LSaveWriter::Ogg:
        return starts("OggS");
    case LSaveWriter::Flac:
        return starts("fLaC");
    case LSaveWriter::Aac:
        // The mask keeps the last four sync bits and the two layer bits, which are zero in ADTS,
        // and ignores the version and CRC bits. So F1 and F9 pass, while FB, a common MP3 second
        // byte, gives F2 and fails. In an MP4 file "ftyp" follows the four-byte box size, hence
        // offset 4.
        return (sync && (head[1] & 0xF6) == 0xF0) || starts("ftyp", 4);
    default:
        return !head.empty();
    }
}

std::string_view LEncoderOutputKind(LSaveWriter writer) {
    switch (writer) {
    case LSaveWriter::Mp3:
        return "an MP3 file";
    case LSaveWriter::Ogg:
        return "an Ogg file";
    case LSaveWriter::Flac:
        return "a FLAC file";
    case LSaveWriter::Aac:
        return "an AAC or M4A file";
    default:
        return "a sound file";
    }
}

// The product is formed in 64 bits so that it cannot overflow before the division. Stereo at 44100
// gives 396 (from 396.9), and mono at 8000 gives 36.
int32_t LEncoderBitRateCap(int channels, int32_t sampleRate) {
    // channels * 4.5 * rate / 1000, exactly, then truncated.
    return static_cast<int32_t>(int64_t{channels} * sampleRate * 9 / 2000);
}

int32_t LMP3EncodePipe::EncoderRate(const LMP3EncoderSettings& settings, int32_t sampleRate) {
    const int governing = settings.constantBitRate ? settings.cbrBitRate : settings.vbrMaxBitRate;
    // This rule comes first and skips the limits below: a constant 192 at 22050 runs at 44100.
    if (governing > 160 && sampleRate < 32000)
        return 44100;
    const int low = settings.constantBitRate ? settings.cbrBitRate : settings.vbrMinBitRate;
    int32_t rate = std::min(sampleRate, 48000);
    // In variable mode the minimum decides, so a minimum of 24 brings a 44100 document down to
    // 22050 even if the maximum is 128.
    if (low < 32 && rate > 22050)
        rate = 22050;
    return SnapMpegRate(rate);
}

LEncoderCommand LMP3EncodePipe::Command(const std::string& program, const std::string& output,
                                        const LMP3EncoderSettings& settings, uint8_t channels,
                                        int32_t sampleRate) {
    LEncoderCommand command;
    command.sampleRate = EncoderRate(settings, sampleRate);
    const int low = settings.constantBitRate ? settings.cbrBitRate : settings.vbrMinBitRate;
    // Below 24 kbps the PCM itself is sent as mono, so no downmix option is needed for it.
    command.channels = low < 24 ? 1 : (channels >= 2 ? 2 : 1);

    // A stored mode outside the four letters falls back to index 1, joint stereo, which keeps the
    // table lookup below in range.
    int mode = settings.channelMode > 3 ? 1 : settings.channelMode;
    const int governing = settings.constantBitRate ? settings.cbrBitRate : settings.vbrMaxBitRate;
    // Mono PCM must be given mode "m" whatever mode is stored.
    if (governing < 24 || command.channels == 1)
        mode = 3;

    std::vector<std::string>& a = command.arguments;
    a.push_back(program);
    // A stereo stream encoded as mono: lame downmixes what it reads.
    if (command.channels == 2 && mode == 3)
        a.push_back("-a");
    static constexpr const char* kModeLetters[] = {"s", "j", "f", "m"};
    a.insert(a.end(), {"-m", kModeLetters[mode]});
    if (settings.errorProtection)
        a.push_back("-p");
    if (settings.constantBitRate) {
        a.insert(a.end(), {"-b", Number(settings.cbrBitRate)});
        if (settings.highQuality)
            a.push_back("-h");
    } else {
        a.insert(a.end(), {"-v", "-b", Number(settings.vbrMinBitRate), "-B",
                           Number(settings.vbrMaxBitRate), "-V", Number(settings.vbrQuality)});
    }
    // Raw input in the machine's own (little-endian) order; lame's byte swap option would turn
    // it into noise here, so it is not given.
    a.insert(a.end(), {"-r", "-s", KiloHertz(command.sampleRate), "-S", "-", output});
    return command;
}

LEncoderCommand LOggEncodePipe::Command(const std::string& program, const std::string& output,
                                        const LOggEncoderSettings& settings, uint8_t channels,
                                        int32_t sampleRate) {
    LEncoderCommand command = RawInputCommand(program, channels, sampleRate);
    std::vector<std::string>& a = command.arguments;
    // A stored count outside 1 to 2 is pulled into range. The command still announces the
    // document's own channels, since the encoder does the downmix itself.
    const int wanted = std::clamp<int>(settings.channels, 1, 2);
    if (channels == 2 && wanted == 1)
        a.push_back("--downmix");
    if (settings.quality) {
        a.insert(a.end(), {"-q", Number(settings.vbrQuality)});
    } else {
        // The cap follows the channels that get encoded, so a downmixed stereo document is capped
        // as mono.
        const int32_t cap = LEncoderBitRateCap(std::min<int>(wanted, channels), sampleRate);
        int32_t maximum = settings.vbrMaxBitRate;
        int32_t minimum = settings.vbrMinBitRate;
        if (maximum > cap)
            maximum = cap;
        // Must follow the capping of the maximum, or the minimum could end up above it. For mono
        // at 8000 the cap is 36, so a stored 96 to 128 becomes 36 to 36.
        if (minimum > maximum)
            minimum = maximum;
        a.insert(a.end(), {"-m", Number(minimum), "-M", Number(maximum)});
    }
    if (settings.stripComments)
        a.push_back("--discard-comments");
    a.insert(a.end(), {"-Q", "-", "-o", output});
    return command;
}

LEncoderCommand LFlacEncodePipe::Command(const std::string& program, const std::string& output,
                                         const LFlacEncoderSettings& settings) {
    LEncoderCommand command;
    command.sampleRate = settings.sampleRate;
    command.channels = static_cast<uint8_t>(std::clamp<int>(settings.channels, 1, 2));
    // Raw PCM has no header, so its channels, rate, byte order, sample size and sign are all
    // spelled out. "-f" lets flac overwrite an existing output file.
    command.arguments = {program,
                         "--channels=" + Number(command.channels),
                         "--sample-rate=" + Number(settings.sampleRate),
                         "--compression-level-" + Number(settings.compression),
                         "--endian=little",
                         "--bps=16",
                         "--sign=signed",
                         "-f",
                         "-",
                         "-o",
                         output};
    return command;
}

LEncoderCommand LAACEncodePipe::Command(const std::string& program, const std::string& output,
                                        const LAACEncoderSettings& settings, uint8_t channels,
                                        int32_t sampleRate) {
    LEncoderCommand command = RawInputCommand(program, channels, sampleRate);
    std::vector<std::string>& a = command.arguments;
    if (settings.averageBitRate) {
        // Stereo at 8000 is capped at 72, so a stored 128 is lowered to that.
        const int32_t bitRate =
            std::min<int32_t>(settings.abrBitRate, LEncoderBitRateCap(channels, sampleRate));
        a.insert(a.end(), {"-b", Number(bitRate)});
    } else {
        a.insert(a.end(), {"-q", Number(settings.vbrQuality)});
    }
    if (settings.forceMpeg2)
        a.insert(a.end(), {"--mpeg-vers", "2"});
    if (settings.disableTns)
        a.push_back("--no-tns");
    a.insert(a.end(), {"-X", "-", "-o", output});
    return command;
}

} // namespace sonetto
