// The core of opening and saving by extension: the file-type rows, the encoder command lines, the
// pipe sink's samples and failures, the dictation container reader and the encoder dialogs' rules.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/LDCTDecode.h"
#include "formats/LEncodePipe.h"
#include "formats/LEncoderForms.h"
#include "formats/LPipe16Sink.h"
#include "formats/LSoundFileTypes.h"
#include "process/LHeadlessProgress.h"
#include "support/LTempDir.h"
#include "support/LWavBuilder.h"

namespace sonetto {
namespace {

using Args = std::vector<std::string>;

// The rows show that the extension is matched without regard to case and is taken from the last
// path component only, with both slashes and backslashes as separators. Whatever is not recognised
// goes to the catch-all reader.
TEST(LSoundFileTypes, EveryOpenRowAndTheCatchAll) {
    struct Case {
        const char* path;
        LOpenReader reader;
        const char* title;
    };
    const Case cases[] = {
        {"SONG.WAV", LOpenReader::Wave, ""},
        {"/a/song.wav", LOpenReader::Wave, ""},
        {"x.Mp3", LOpenReader::Mp3, ""},
        {"x.aif", LOpenReader::Aiff, ""},
        {"x.AIFF", LOpenReader::Aiff, ""},
        {"x.au", LOpenReader::Au, ""},
        {"x.gsm", LOpenReader::Gsm, ""},
        {"x.vox", LOpenReader::Vox, ""},
        {"x.raw", LOpenReader::Raw, ""},
        {"x.snd", LOpenReader::Raw, ""}, // raw audio, not AU
        {"x.wma", LOpenReader::Wma, "Loading WMA file"},
        {"x.dss", LOpenReader::Dss, "Loading DSS file"},
        {"x.ra", LOpenReader::RealAudio, "Loading RealAudio file"},
        {"x.ram", LOpenReader::RealAudio, "Loading RealAudio file"},
        {"x.rm", LOpenReader::RealAudio, "Loading RealAudio file"},
        {"x.rmj", LOpenReader::RealAudio, "Loading RealAudio file"},
        {"x.aac", LOpenReader::Aac, "Loading AAC file"},
        {"x.m4a", LOpenReader::Aac, "Loading AAC file"},
        {"x.ogg", LOpenReader::Ogg, "Loading OGG file"},
        {"x.flac", LOpenReader::Flac, "Loading FLAC file"},
        {"x.sri", LOpenReader::VoiceIt, "Loading SRI file"},
        {"x.act", LOpenReader::Act, "Loading Record file"},
        {"x.rec", LOpenReader::Act, "Loading Record file"},
        {"x.rcd", LOpenReader::Act, "Loading Record file"},
        {"x.shn", LOpenReader::Shn, "Loading Shorten file"},
        {"x.dct", LOpenReader::Dct, "Loading DCT file"},
        {"x.mid", LOpenReader::Other, "Loading with ffmpeg"},
        {"noextension", LOpenReader::Other, "Loading with ffmpeg"},
        {"C:\\a.b\\file", LOpenReader::Other, "Loading with ffmpeg"}, // the dot is the folder's
        {"/a.wav/file", LOpenReader::Other, "Loading with ffmpeg"},
    };
    for (const Case& c : cases) {
        const LOpenRow row = LOpenRowFor(c.path);
        // The reader is compared as an int so that a failure prints a readable number.
        EXPECT_EQ(int(row.reader), int(c.reader)) << c.path;
        EXPECT_EQ(row.title, c.title) << c.path;
        // The title column serves two checks: rows with a loading title are the ones decoded to a
        // wave file first, and rows with an empty title are read directly.
        EXPECT_EQ(LOpenDecodesToWave(row.reader), std::string_view(c.title) != "") << c.path;
    }
}

TEST(LSoundFileTypes, SaveRowsAndTheirComponents) {
    struct Case {
        const char* extension;
        LSaveWriter writer;
        const char* component;
    };
    // Extensions come with their dot, and an empty one has no writer. Opening and saving are not
    // symmetric: .snd and .rm can be opened but have no writer here.
    const Case cases[] = {
        {".wav", LSaveWriter::Wave, ""},      {".MP3", LSaveWriter::Mp3, "mp3el"},
        {".au", LSaveWriter::Au, ""},         {".aif", LSaveWriter::Aiff, ""},
        {".aiff", LSaveWriter::Aiff, ""},     {".gsm", LSaveWriter::Gsm, ""},
        {".vox", LSaveWriter::Vox, ""},       {".raw", LSaveWriter::Raw, ""},
        {".ogg", LSaveWriter::Ogg, "oggenc"}, {".flac", LSaveWriter::Flac, "flacenc"},
        {".aac", LSaveWriter::Aac, "aacenc"}, {".m4a", LSaveWriter::Aac, "aacenc"},
        {".xyz", LSaveWriter::None, ""},      {"", LSaveWriter::None, ""},
        {".snd", LSaveWriter::None, ""},      {".rm", LSaveWriter::None, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(int(LSaveWriterFor(c.extension)), int(c.writer)) << c.extension;
        // The component is looked up by writer, not by extension, which is why .aac and .m4a share
        // one. An empty name means that no outside encoder is needed.
        EXPECT_EQ(LSaveComponent(LSaveWriterFor(c.extension)), c.component) << c.extension;
    }
}

// Settings -> argument vector, rate and channels, covering the rate snapping, the forced mono and
// the caps.
TEST(LEncodePipe, MP3CommandLines) {
    // `pipeRate` and `pipeChannels` describe the samples sent to the encoder, while `arguments`
    // tells the encoder what to expect. The stream is raw and has no header, so the -s value in
    // kHz must match pipeRate in Hz.
    struct Case {
        const char* what;
        LMP3EncoderSettings settings;
        uint8_t channels;
        int32_t rate;
        Args arguments;
        int32_t pipeRate;
        uint8_t pipeChannels;
    };
    LMP3EncoderSettings cbr; // 128 kbps joint stereo, high quality
    LMP3EncoderSettings cbr192 = cbr;
    cbr192.cbrBitRate = 192;
    LMP3EncoderSettings cbr16 = cbr;
    cbr16.cbrBitRate = 16;
    // Changes several switches at once: channel mode 3 gives "-m m", error protection adds "-p",
    // and turning high quality off drops "-h".
    LMP3EncoderSettings cbr24 = cbr;
    cbr24.cbrBitRate = 24;
    cbr24.channelMode = 3;
    cbr24.highQuality = false;
    cbr24.errorProtection = true;
    LMP3EncoderSettings vbr = cbr;
    vbr.constantBitRate = false;
    vbr.vbrMinBitRate = 40;
    vbr.vbrMaxBitRate = 256;
    vbr.vbrQuality = 2;
    vbr.channelMode = 7; // above 3 counts as joint
    // Copied from `vbr` after its changes, so it keeps quality 2 and channel mode 7. Only the bit
    // rate limits differ, which shows that the low minimum of 24 brings the rate down to 22050 Hz.
    LMP3EncoderSettings vbrLow = vbr;
    vbrLow.vbrMinBitRate = 24;
    vbrLow.vbrMaxBitRate = 128;
    const std::string out = "/o/x.mp3";
    // Mono is reached in two ways. At 16 kbps the pipe itself carries one channel, so "-a" is not
    // needed; in mono mode at 24 kbps the pipe still carries two channels and "-a" makes the
    // encoder mix them. A mono document needs neither.
    const Case cases[] = {
        {"12000 Hz at 128 kbps is encoded at 11025 Hz",
         cbr,
         2,
         12000,
         {"lame", "-m", "j", "-b", "128", "-h", "-r", "-s", "11.025", "-S", "-", out},
         11025,
         2},
        {"12000 Hz at 192 kbps (above 160) is encoded at 44100 Hz",
         cbr192,
         2,
         12000,
         {"lame", "-m", "j", "-b", "192", "-h", "-r", "-s", "44.100", "-S", "-", out},
         44100,
         2},
        {"16 kbps forces mono and no -a, rate at most 22050",
         cbr16,
         2,
         44100,
         {"lame", "-m", "m", "-b", "16", "-h", "-r", "-s", "22.050", "-S", "-", out},
         22050,
         1},
        {"mono mode of a stereo stream downmixes",
         cbr24,
         2,
         8000,
         {"lame", "-a", "-m", "m", "-p", "-b", "24", "-r", "-s", "8.000", "-S", "-", out},
         8000,
         2},
        {"a mono document is mono",
         cbr,
         1,
         48000,
         {"lame", "-m", "m", "-b", "128", "-h", "-r", "-s", "48.000", "-S", "-", out},
         48000,
         1},
        {"96000 Hz is limited to 48000",
         cbr,
         2,
         96000,
         {"lame", "-m", "j", "-b", "128", "-h", "-r", "-s", "48.000", "-S", "-", out},
         48000,
         2},
        {"variable rate",
         vbr,
         2,
         30000,
         {"lame", "-m", "j", "-v", "-b", "40", "-B", "256", "-V", "2", "-r", "-s", "44.100", "-S",
          "-", out},
         44100,
         2},
        {"variable rate, low minimum",
         vbrLow,
         2,
         46000,
         {"lame", "-m", "j", "-v", "-b", "24", "-B", "128", "-V", "2", "-r", "-s", "22.050", "-S",
          "-", out},
         22050,
         2},
    };
    for (const Case& c : cases) {
        const LEncoderCommand command =
            LMP3EncodePipe::Command("lame", out, c.settings, c.channels, c.rate);
        EXPECT_EQ(command.arguments, c.arguments) << c.what;
        EXPECT_EQ(command.sampleRate, c.pipeRate) << c.what;
        EXPECT_EQ(int(command.channels), int(c.pipeChannels)) << c.what;
    }
    // Every snap boundary.
    const std::pair<int32_t, int32_t> snaps[] = {
        {47999, 44100}, {44100, 44100}, {32001, 44100}, {32000, 32000}, {24001, 32000},
        {24000, 24000}, {22051, 22050}, {22050, 22050}, {16001, 22050}, {16000, 16000},
        {11026, 11025}, {11025, 11025}, {8001, 11025},  {8000, 8000},   {6000, 8000}};
    // The snapping does not always go the same way: 22051 drops to 22050, but 24001 rises to
    // 32000, and 6000 is raised to 8000. The 128 kbps settings are used because a constant bit
    // rate above 160, as in the table, picks 44100 whatever the document's rate.
    for (const auto& [rate, snapped] : snaps)
        EXPECT_EQ(LMP3EncodePipe::EncoderRate(cbr, rate), snapped) << rate;
}

// Argument vectors are compared whole, so the order of the switches counts as well as their
// presence.
TEST(LEncodePipe, OggFlacAndAacCommandLines) {
    const std::string out = "/o/x";
    // The document is stereo but the setting asks for mono: the pipe still sends two channels,
    // given by "-C 2", and "--downmix" leaves the mixing to the encoder.
    LOggEncoderSettings quality; // quality 4, mono output
    EXPECT_EQ(
        LOggEncodePipe::Command("oggenc", out, quality, 2, 44100).arguments,
        (Args{"oggenc", "-C", "2", "-R", "44100", "--downmix", "-q", "4", "-Q", "-", "-o", out}));
    LOggEncoderSettings rate = quality;
    // With quality off, the "-q" switch gives way to the "-m" and "-M" limits.
    rate.quality = false;
    rate.vbrMinBitRate = 64;
    rate.vbrMaxBitRate = 224;
    rate.stripComments = true;
    // 224 at 8000 Hz mono is capped to 36, and the minimum follows the maximum down.
    const LEncoderCommand capped = LOggEncodePipe::Command("oggenc", out, rate, 1, 8000);
    // The cap lowers the maximum from 224 to 36, and the minimum of 64 would then lie above it, so
    // it becomes 36 too. No "--downmix" appears, as the document already has one channel.
    EXPECT_EQ(capped.arguments, (Args{"oggenc", "-C", "1", "-R", "8000", "-m", "36", "-M", "36",
                                      "--discard-comments", "-Q", "-", "-o", out}));
    EXPECT_EQ(capped.sampleRate, 8000);
    // In stereo at 16000 Hz the cap is 144, so 224 is lowered while the minimum of 64 fits and
    // stays.
    rate.channels = 2;
    EXPECT_EQ(LOggEncodePipe::Command("oggenc", out, rate, 2, 16000).arguments,
              (Args{"oggenc", "-C", "2", "-R", "16000", "-m", "64", "-M", "144",
                    "--discard-comments", "-Q", "-", "-o", out}));

    // FLAC keeps its own rate and channels: a 22050 Hz stereo document with 44100/2 stored.
    LFlacEncoderSettings flac;
    flac.channels = 2;
    flac.compression = 8;
    // Command takes no document rate or channel count here, unlike the other encoders. The caller
    // must convert the audio to the sampleRate and channels that come back.
    const LEncoderCommand f = LFlacEncodePipe::Command("flac", out, flac);
    EXPECT_EQ(f.arguments,
              (Args{"flac", "--channels=2", "--sample-rate=44100", "--compression-level-8",
                    "--endian=little", "--bps=16", "--sign=signed", "-f", "-", "-o", out}));
    EXPECT_EQ(f.sampleRate, 44100);
    EXPECT_EQ(int(f.channels), 2);
    // A stored channel count that cannot be used, such as 9, comes out as 2.
    flac.channels = 9;
    EXPECT_EQ(int(LFlacEncodePipe::Command("flac", out, flac).channels), 2);

    LAACEncoderSettings aac; // quality 100
    EXPECT_EQ(LAACEncodePipe::Command("aacenc", out, aac, 2, 44100).arguments,
              (Args{"aacenc", "-C", "2", "-R", "44100", "-q", "100", "-X", "-", "-o", out}));
    // Average bit rate replaces "-q" with "-b"; the two further options add their switches between
    // the bit rate and "-X".
    aac.averageBitRate = true;
    aac.abrBitRate = 320;
    aac.forceMpeg2 = true;
    aac.disableTns = true;
    // 320 kbps at 11025 Hz mono is capped to 49.
    EXPECT_EQ(LAACEncodePipe::Command("aacenc", out, aac, 1, 11025).arguments,
              (Args{"aacenc", "-C", "1", "-R", "11025", "-b", "49", "--mpeg-vers", "2", "--no-tns",
                    "-X", "-", "-o", out}));
}

// A pipe that keeps what it is given, and fails when told to.
class LRecordingPipe final : public LPipeWriter {
public:
    // The sink takes ownership of the pipe, so the bytes go into a vector of the test's own, which
    // must outlive the sink. `failAfter` is a limit in bytes, and SIZE_MAX means that no write
    // fails.
    LRecordingPipe(std::vector<uint8_t>& bytes, size_t failAfter, bool closeOk)
        : m_bytes(bytes), m_failAfter(failAfter), m_closeOk(closeOk) {}
    bool Write(const void* bytes, size_t count) override {
        // A block that would cross the limit is refused whole, so the vector never holds part of a
        // block.
        if (m_bytes.size() + count > m_failAfter)
            return false;
        const auto* p = static_cast<const uint8_t*>(bytes);
        m_bytes.insert(m_bytes.end(), p, p + count);
        return true;
    }
    bool Close() override { return m_closeOk; }

private:
    std::vector<uint8_t>& m_bytes;
    size_t m_failAfter;
    bool m_closeOk;
};

TEST(LPipe16Sink, SendsRoundedLittleEndianSamplesAndReportsAFailedPipe) {
    std::vector<uint8_t> bytes;
    LPipe16Sink sink(std::make_unique<LRecordingPipe>(bytes, SIZE_MAX, true), 8000, 2);
    // A 16-bit step is 16 units here, and the rounding adds 8 before dividing downwards: 8 gives
    // 1, 7 gives 0, -8 gives 0 and -9 gives -1. The last four values lie at or beyond full scale
    // and must clip to 32767 or -32768 instead of wrapping.
    const LSample in[] = {0, 16, 8, 7, -8, -9, FullScale, -FullScale - 16, 0x7FFFFFF, -0x7FFFFFF};
    // Write counts frames: 5 stereo frames use all ten samples and give 20 bytes.
    sink.Write(in, 5);
    const std::vector<uint8_t> expected = {
        0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80, 0xFF, 0x7F, 0x00, 0x80};
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(sink.GetFrameCount(), 5);
    sink.Close();
    EXPECT_TRUE(sink.IsOk());

    // An encoder that stops reading: the write fails, later blocks are not sent.
    std::vector<uint8_t> partial;
    LPipe16Sink failing(std::make_unique<LRecordingPipe>(partial, 8, true), 8000, 1);
    // Four mono frames are 8 bytes, exactly the limit, so this block still passes. The next would
    // bring the total to 16 and is refused, which leaves the 8 bytes as they were.
    failing.Write(in, 4);
    EXPECT_TRUE(failing.IsUsable());
    failing.Write(in, 4);
    EXPECT_EQ(partial.size(), 8u);
    EXPECT_TRUE(failing.GetState() & kSinkWriteFailed);

    // An encoder that fails at the end fails the output too.
    std::vector<uint8_t> all;
    // All writes succeed here, so only the result of the pipe's Close can reveal the failure, and
    // the state has to be checked after closing.
    LPipe16Sink badEnd(std::make_unique<LRecordingPipe>(all, SIZE_MAX, false), 8000, 1);
    badEnd.Write(in, 4);
    badEnd.Close();
    EXPECT_TRUE(badEnd.GetState() & kSinkWriteFailed);

    // A sink may be built without a pipe; it has to say that it is unusable.
    LPipe16Sink none(nullptr, 8000, 1);
    EXPECT_FALSE(none.IsUsable());
}

// ------------------------------------------------------------------------------------------------
// The dictation container.

void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
// Lowest byte first, made by shifting so that the byte order of the machine does not matter:
// 100000 (0x186A0) becomes A0 86 01 00.
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}

// The defaults describe a valid version 1 file, so each test case changes only the field it is
// about. The deltas and the TooLong switches alter just the stored lengths; the data that follows
// keeps its real size.
struct DctLayout {
    uint32_t version = 1;
    uint32_t flags = 0;
    int lengthDelta = 0;     // added to the file length field
    uint32_t extra = 5;      // version 3's block
    uint32_t extraField = 0; // its length field when not `extra`
    uint32_t notes = 3;
    bool notesTooLong = false;
    bool attachmentTooLong = false;
    uint8_t channels = 1;
    int audioLengthDelta = 0;
};

// The body is built first because the header holds the total length. The reader has to walk
// through the variable parts in this same order to find the audio, so the order of the blocks must
// not change.
std::vector<uint8_t> BuildDct(const DctLayout& layout, const std::vector<uint8_t>& wav) {
    std::vector<uint8_t> body;
    Put32(body, layout.flags);
    body.insert(body.end(), 8, 0xAA);
    if (layout.version == 3) {
        // Version 3 alone has this block. A non-zero `extraField` makes the stored length disagree
        // with the bytes that really follow.
        Put32(body, layout.extraField ? layout.extraField : layout.extra);
        body.insert(body.end(), layout.extra, 0xEE);
    }
    body.insert(body.end(), 4, 0xBB);
    // Eleven strings, each with a length byte in front, of 0 to 10 characters: number 3 is the
    // byte 3 and then "ddd". Together they take 11 + 55 = 66 bytes, and the first covers the empty
    // string.
    for (int i = 0; i < 11; ++i) {
        body.push_back(uint8_t(i));
        body.insert(body.end(), size_t(i), uint8_t('a' + i));
    }
    body.push_back(0);
    Put32(body, layout.notesTooLong ? 0xFFFFFF : layout.notes);
    body.insert(body.end(), layout.notes, 'n');
    // The attachment block exists only when flag 0x4 is set: a byte of 1, a name with its length
    // in front, a 32-bit size and the data.
    if (layout.flags & 0x4) {
        body.push_back(1);
        body.push_back(3);
        body.insert(body.end(), {'a', 't', 't'});
        Put32(body, layout.attachmentTooLong ? 0xFFFFFF : 4);
        body.insert(body.end(), 4, 0xCC);
    }
    // Version 0 has neither the channel byte nor the audio length, so its audio runs from the end
    // of the notes to the end of the file.
    if (layout.version >= 1) {
        body.push_back(layout.channels);
        Put32(body, uint32_t(int(wav.size()) + layout.audioLengthDelta));
    }
    body.insert(body.end(), wav.begin(), wav.end());
    std::vector<uint8_t> file;
    Put16(file, layout.version);
    // The length counts the whole file, including the 6 bytes of version and length field. With
    // the default layout the body has 95 bytes before the audio, so the field holds 101 plus the
    // size of the wave part.
    Put32(file, uint32_t(int(body.size() + 6) + layout.lengthDelta));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

TEST(LDCTDecode, CopiesTheWavePartAndRefusesEveryBadLength) {
    test::LTempDir dir;
    const std::vector<uint8_t> wav =
        test::LWavBuilder().Fmt(1, 1, 8000, 16).Data(test::Le16Bytes({1, 2, 3, 4})).Build();
    struct Case {
        const char* what;
        DctLayout layout;
        const char* error; // nullptr: decodes
        std::vector<uint8_t> expected;
    };
    // A valid layout must give back `wav` byte for byte. A bad one must fail with the message for
    // its own fault, so the order in which the decoder makes its checks matters too.
    DctLayout v0;
    v0.version = 0;
    DctLayout v3;
    v3.version = 3;
    DctLayout attachments;
    attachments.flags = 0x4;
    DctLayout longAudio;
    longAudio.audioLengthDelta = 1000;
    std::vector<uint8_t> wavTail(wav.begin(), wav.end());
    const Case cases[] = {
        {"version 1", {}, nullptr, wav},
        {"version 0 copies everything after the notes", v0, nullptr, wav},
        {"version 3 skips its extra block", v3, nullptr, wav},
        {"attachments are skipped", attachments, nullptr, wav},
        {"an audio length past the end copies what there is", longAudio, nullptr, wav},
        {"length field one byte off", {.lengthDelta = 1}, kDCTCorruptMessage, {}},
        {"length field one byte short", {.lengthDelta = -1}, kDCTCorruptMessage, {}},
        {"version 4", {.version = 4}, kDCTLoadErrorMessage, {}},
        {"encrypted", {.version = 2, .flags = 0x2}, kDCTEncryptedMessage, {}},
        {"notes longer than the file", {.notesTooLong = true}, kDCTNotesMessage, {}},
        {"attachment longer than the file",
         {.flags = 0x4, .attachmentTooLong = true},
         kDCTAttachmentMessage,
         {}},
        {"zero channels", {.channels = 0}, kDCTZeroChannelsMessage, {}},
        {"extra block longer than the file",
         {.version = 3, .extraField = 100000},
         kDCTCorruptMessage,
         {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string source = dir.File("f" + std::to_string(n) + ".dct");
        // The number moves on only here, so source and target of a case share it and no case can
        // find the output of an earlier one.
        const std::string target = dir.File("f" + std::to_string(n++) + ".wav");
        test::WriteFileBytes(source, BuildDct(c.layout, wav));
        LHeadlessProgress dialog;
        LDCTDecode record{source, target};
        // Starts empty so that a callback that never ran differs from every real result and fails
        // the check.
        std::optional<LProcessResult> result;
        dialog.Open(nullptr, [&](LProgressDialog& d) {
            result = Process(d, record);
            return true;
        });
        if (!c.error) {
            EXPECT_EQ(result, LProcessResult::kDone) << c.what;
            EXPECT_EQ(test::ReadFileBytes(target), c.expected) << c.what;
            EXPECT_TRUE(dialog.Errors().empty()) << c.what;
        } else {
            EXPECT_EQ(result, LProcessResult::kFailed) << c.what;
            // This must stop the test when it fails, because the next line reads the first error.
            ASSERT_EQ(dialog.Errors().size(), 1u) << c.what;
            // Searching backwards from position 0 can match only at the start, so this checks a
            // prefix and lets the message carry more text after it.
            EXPECT_EQ(dialog.Errors()[0].rfind(c.error, 0), 0u) << c.what;
        }
    }
    // A truncated header anywhere is corrupt, never read past the end.
    const std::vector<uint8_t> whole = BuildDct({}, wav);
    // With the default layout 101 bytes come before the audio, so the cuts run 8, 11, ... 98, and
    // each file ends before its wave part begins.
    for (size_t cut = 8; cut < whole.size() - wav.size(); cut += 3) {
        std::vector<uint8_t> shortFile(whole.begin(), whole.begin() + long(cut));
        // Without the corrected length the file would be refused for its length field alone, and
        // the bounds checks on the later fields would not be reached. The cuts stay below 256, so
        // the low byte holds the whole value.
        shortFile[2] = uint8_t(cut); // a length field that matches the short file
        shortFile[3] = uint8_t(cut >> 8);
        shortFile[4] = shortFile[5] = 0;
        const std::string source = dir.File("short.dct");
        test::WriteFileBytes(source, shortFile);
        LHeadlessProgress dialog;
        LDCTDecode record{source, dir.File("short" + std::to_string(cut) + ".wav")};
        std::optional<LProcessResult> result;
        dialog.Open(nullptr, [&](LProgressDialog& d) {
            result = Process(d, record);
            return true;
        });
        EXPECT_EQ(result, LProcessResult::kFailed) << cut;
    }
}

TEST(LEncoderForms, ListsDefaultsAndTypedValues) {
    EXPECT_EQ(LMP3EncodeForm::RestoreDefaults(), LMP3EncoderSettings{});
    // Typed text is read leniently: a leading space is skipped, text without a number gives 0, and
    // 99999 is held at 65535 instead of wrapping round to 34463.
    const LMP3EncoderSettings typed = LMP3EncodeForm::Accept({}, " 96", "abc", "99999");
    EXPECT_EQ(typed.cbrBitRate, 96);
    EXPECT_EQ(typed.vbrMinBitRate, 0);
    EXPECT_EQ(typed.vbrMaxBitRate, 65535);

    LOggEncoderSettings ogg;
    ogg.stripComments = true;
    ogg.channels = 1;
    // Restoring works on the settings passed in and changes only part of them, so the channel
    // count goes from 1 to 2 while the comment switch survives.
    const LOggEncoderSettings restored = LOggEncodeForm::RestoreDefaults(ogg);
    EXPECT_EQ(int(restored.channels), 2);
    EXPECT_TRUE(restored.stripComments); // not one of the controls Restore Defaults resets

    // A selection is a position in the list of rates, counted from 0, and -1 stands for a rate
    // that is not in it. The way back must accept -1 as well, since a stored rate may match no
    // entry.
    EXPECT_EQ(LFlacEncodeForm::RateSelection(44100), 6);
    EXPECT_EQ(LFlacEncodeForm::RateSelection(196000), 11);
    EXPECT_EQ(LFlacEncodeForm::RateSelection(12345), -1);
    EXPECT_EQ(LFlacEncodeForm::RateOfSelection(-1), 44100); // no selection stores 44100
    EXPECT_EQ(LFlacEncodeForm::RateOfSelection(0), 6000);
    EXPECT_EQ(int(LFlacEncodeForm::RestoreDefaults().channels), 2);

    // A typed quality of 0 falls back to 100, while 250 is kept as typed.
    EXPECT_EQ(LAACEncodeForm::Accept({}, "0").vbrQuality, 100);
    EXPECT_EQ(LAACEncodeForm::Accept({}, "250").vbrQuality, 250);
    EXPECT_EQ(LAACEncodeForm::BitRateSelection(128), 10);
    // A bit rate of 8 is not in the list, so nothing is selected; no nearest entry is chosen.
    EXPECT_EQ(LAACEncodeForm::BitRateSelection(8), -1);
}

} // namespace
} // namespace sonetto
