// Raw, AU and AIFF files: byte-built edge cases, the G.711 conversions, the raw settings and the
// "Codec Settings" logic, and files written by sox read sample for sample.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "base/LByteOrder.h"
#include "formats/LAifFile.h"
#include "formats/LAuFile.h"
#include "formats/LG711.h"
#include "formats/LRawFile.h"
#include "support/LOracle.h"
#include "support/LTempDir.h"
#include "support/LVectorSource.h"

namespace sonetto {
namespace {

// Settings store in memory, keyed by "section/name". The map is public so that tests can plant a
// bad value or check what was written without going through the settings code.
class MemoryStore : public LRawSettingsStore {
public:
    int32_t ReadInteger(std::string_view section, std::string_view name,
                        int32_t defaultValue) const override {
        // A missing key gives the caller's default, so an empty store shows which defaults the
        // settings code itself asks for.
        const auto it = values.find(std::string(section) + "/" + std::string(name));
        return it == values.end() ? defaultValue : it->second;
    }
    void WriteInteger(std::string_view section, std::string_view name, int32_t value) override {
        values[std::string(section) + "/" + std::string(name)] = value;
    }
    std::map<std::string, int32_t> values;
};

// The 24-byte AU header, big-endian throughout: magic, offset of the samples, their size in bytes,
// encoding, rate and channels. The values are stored unchecked, so that tests can build headers
// that contradict the file.
std::vector<uint8_t> AuHeader(uint32_t offset, uint32_t size, uint32_t encoding, uint32_t rate,
                              uint32_t channels) {
    std::vector<uint8_t> h(24);
    std::memcpy(h.data(), ".snd", 4);
    StoreBE32(&h[4], offset);
    StoreBE32(&h[8], size);
    StoreBE32(&h[12], encoding);
    StoreBE32(&h[16], rate);
    StoreBE32(&h[20], channels);
    return h;
}

// An AIFF file with a COMM chunk of `commSize` bytes (at least 18) and 16-bit samples.
std::vector<uint8_t> Aiff(uint16_t channels, uint16_t bits, const uint8_t rate[10],
                          const std::vector<uint8_t>& samples, uint32_t commSize = 18,
                          const char* form = "AIFF") {
    // The FORM size stays zero until the last step, when the whole length is known.
    std::vector<uint8_t> f = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
    f.insert(f.end(), form, form + 4);
    const std::vector<uint8_t> comm = {'C', 'O', 'M', 'M'};
    f.insert(f.end(), comm.begin(), comm.end());
    // Bytes 2 to 5, the chunk's frame count, stay zero. Tests that expect 2 frames from such a
    // file therefore also show that the length comes from the sample data. Bytes past 18 are zero
    // filler.
    std::vector<uint8_t> body(commSize, 0);
    StoreBE16(&body[0], channels);
    StoreBE16(&body[6], bits);
    std::memcpy(&body[8], rate, 10);
    uint8_t size[4];
    StoreBE32(size, commSize);
    f.insert(f.end(), size, size + 4);
    f.insert(f.end(), body.begin(), body.end());
    const std::vector<uint8_t> ssnd = {'S', 'S', 'N', 'D'};
    f.insert(f.end(), ssnd.begin(), ssnd.end());
    // The SSND size counts the offset and block size fields too, the 8 zero bytes written next. No
    // pad byte is added, so commSize and the sample bytes must be even for a well-formed file.
    StoreBE32(size, static_cast<uint32_t>(samples.size() + 8));
    f.insert(f.end(), size, size + 4);
    f.insert(f.end(), 8, 0);
    f.insert(f.end(), samples.begin(), samples.end());
    // The FORM size leaves out its own 8 bytes of id and size.
    StoreBE32(&f[4], static_cast<uint32_t>(f.size() - 8));
    return f;
}

// gtest builds a new fixture for each test, so each has its own directory object, and tests can
// use the same file names without meeting each other's files.
class RawFormatsTest : public ::testing::Test {
protected:
    std::string Write(const std::vector<uint8_t>& bytes, const std::string& name) {
        const std::string path = dir.File(name);
        test::WriteFileBytes(path, bytes);
        return path;
    }
    test::LTempDir dir;
};

TEST(LG711, ExpansionsAreTheItuValuesAndCompressionInvertsThem) {
    // Sixteen times the ITU-T G.711 expanded values: µ-law ((m << 3) + 132) << e) - 132, A-law
    // (m << 4) + 8 for segment 0 and ((m << 4) + 264) << (e - 1) above.
    for (int byte = 0; byte < 256; ++byte) {
        // µ-law bytes are stored inverted; undone, they hold a sign bit, a 3-bit segment and a
        // 4-bit step. Byte 0xEF gives v = 0x10, so e = 1 and m = 0: (132 << 1) - 132 = 132, times
        // 16 is 2112.
        const int v = ~byte & 0xFF, e = (v >> 4) & 7, m = v & 15;
        const int mu = (((m << 3) + 132) << e) - 132;
        EXPECT_EQ(LG711::MuLawExpand(static_cast<uint8_t>(byte)), ((v & 0x80) ? -mu : mu) * 16)
            << byte;
        // A-law inverts every other bit instead, and here a set top bit means positive, the
        // reverse of v above. Byte 0xC5 gives a = 0x90, segment 1, step 0: 264, times 16 is 4224.
        const int a = byte ^ 0x55, ae = (a >> 4) & 7, am = a & 15;
        const int al = ae == 0 ? (am << 4) + 8 : ((am << 4) + 264) << (ae - 1);
        EXPECT_EQ(LG711::ALawExpand(static_cast<uint8_t>(byte)), ((a & 0x80) ? al : -al) * 16)
            << byte;
        // Expanding and compressing gives back the byte (µ-law's two zeros both come back as 0xFF
        // or 0x7F, whichever sign the zero had).
        const uint8_t b = static_cast<uint8_t>(byte);
        // 0x7F expands to the same 0 as 0xFF, and an integer has no negative zero to tell them
        // apart, so zero is left out here and checked on its own below.
        if (LG711::MuLawExpand(b) != 0) {
            EXPECT_EQ(LG711::MuLawCompress(LG711::MuLawExpand(b)), b) << byte;
        }
        EXPECT_EQ(LG711::ALawCompress(LG711::ALawExpand(b)), b) << byte;
    }
    EXPECT_EQ(LG711::MuLawExpand(0xFF), 0);
    EXPECT_EQ(LG711::MuLawCompress(0), 0xFF);
    // Beyond the top segment the codes saturate instead of wrapping.
    EXPECT_EQ(LG711::MuLawCompress(INT32_MAX), 0x80);
    // The two ends are the largest codes of each sign: 0x80 expands to 32124 * 16 and 0x00 to
    // -32124 * 16.
    EXPECT_EQ(LG711::MuLawCompress(INT32_MIN), 0x00);
    EXPECT_EQ(LG711::ALawCompress(INT32_MAX), 0xFF ^ 0x55 ^ 0x00);
}

TEST_F(RawFormatsTest, RawFramesOddSizesAndGrowingFiles) {
    // 1001 bytes as 16-bit stereo: 250 frames, the last byte ignored.
    std::vector<uint8_t> bytes(1001);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    const std::string path = Write(bytes, "odd.raw");
    LSoundSource source = LRawFile::OpenSource(path, {8000, 2, kRawPcm16LE});
    ASSERT_EQ(source->GetState(), kSourceOk);
    EXPECT_EQ(source->GetEndSample(), 250);
    const auto samples = test::ReadAll(*source);
    ASSERT_EQ(samples.size(), 500u);
    // Sample 1 is the right channel of the first frame, bytes 2 and 3: 14 and 21 make 0x150E =
    // 5390, times 16 is 86240. The cast to int16_t keeps the sign for values from 0x8000 up.
    EXPECT_EQ(samples[1], static_cast<int16_t>(LoadLE16(&bytes[2])) * 16);
    // Another program appends: the length follows the file.
    bytes.resize(2001, 1);
    // The file is rewritten while the source is open, and the same source is asked again, so a
    // length remembered from opening would fail: 2001 / 4 = 500 frames, with one byte left over.
    test::WriteFileBytes(path, bytes);
    EXPECT_EQ(source->GetEndSample(), 500);

    // Unknown codecs give the empty source and no sink.
    EXPECT_EQ(LRawFile::OpenSource(path, {8000, 1, 7})->GetState(), kSourceEmpty);
    EXPECT_EQ(LRawFile::OpenSink(dir.File("x.raw"), {8000, 1, 7}).Get(), nullptr);
    EXPECT_EQ(LRawFile::OpenSource(dir.File("missing.raw"), {8000, 1, 1})->GetState(),
              kSourceOpenFailed);
}

TEST_F(RawFormatsTest, EveryRawCodecRoundTripsThroughItsSink) {
    // Values each codec holds exactly, and one beyond full scale that the writers saturate.
    struct Case {
        uint8_t codec;
        // What is written and what must come back. One 16-bit step is 16 and one 8-bit step 4096,
        // so 600000 lies beyond both ranges and returns as the largest value the codec holds.
        std::vector<LSample> in, out;
        // The exact file contents. Unsigned 8-bit adds 128: 4096 is one step and becomes 129,
        // -8192 becomes 126.
        std::vector<uint8_t> bytes;
    } cases[] = {
        {kRawPcm16LE, {16, -32, 600000}, {16, -32, 32767 * 16}, {1, 0, 0xFE, 0xFF, 0xFF, 0x7F}},
        {kRawPcm16BE, {16, -32, 600000}, {16, -32, 32767 * 16}, {0, 1, 0xFF, 0xFE, 0x7F, 0xFF}},
        {kRawPcm8Unsigned, {4096, -8192, 600000}, {4096, -8192, 127 * 4096}, {129, 126, 255}},
        {kRawPcm8Signed, {4096, -8192, -600000}, {4096, -8192, -128 * 4096}, {1, 0xFE, 0x80}},
        {kRawMuLaw, {0, 2112, -2112}, {0, 2112, -2112}, {0xFF, 0xEF, 0x6F}},
        {kRawALaw, {128, -128, 4224}, {128, -128, 4224}, {0xD5, 0x55, 0xC5}},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File("codec" + std::to_string(c.codec) + ".raw");
        {
            // The sink lives in its own block so that it is destroyed before the file is read
            // back.
            LSoundSink sink = LRawFile::OpenSink(path, {8000, 1, c.codec});
            ASSERT_TRUE(sink->IsOk());
            sink->Write(c.in.data(), 3);
        }
        // Checking the bytes as well catches a mistake that reader and writer share, such as
        // swapped byte order, which a round trip alone would hide.
        EXPECT_EQ(test::ReadFileBytes(path), c.bytes) << int(c.codec);
        LSoundSource source = LRawFile::OpenSource(path, {8000, 1, c.codec});
        EXPECT_EQ(test::ReadAll(*source), c.out) << int(c.codec);
    }
}

TEST_F(RawFormatsTest, SinkSeekBackCutsTheFile) {
    const std::string path = dir.File("cut.au");
    {
        LSoundSink sink = LAuFile::OpenSink(path, 8000, 1);
        std::vector<LSample> block(500, 160);
        sink->Write(block.data(), 500);
        // Going back to frame 100 drops the 400 frames after it; the 10 written next become frames
        // 100 to 109.
        sink->Seek(100);
        sink->Seek(400); // forward: ignored
        sink->Write(block.data(), 10);
    }
    // 24 bytes of header and 110 mono frames of 2 bytes make 244. The length read back below must
    // agree with this.
    EXPECT_EQ(test::ReadFileBytes(path).size(), 24u + 110 * 2);
    EXPECT_EQ(LAuFile::OpenSource(path)->GetEndSample(), 110);
}

TEST_F(RawFormatsTest, AuHeaders) {
    // The same six bytes serve each encoding: 3 frames as 16-bit mono or 8-bit stereo, 6 as 8-bit
    // mono. The first sample is 0x0100 = 256 in 16 bits and 0x01 in 8.
    const std::vector<uint8_t> samples = {0x01, 0x00, 0xFF, 0x00, 0x7F, 0xFF};
    auto file = [&](std::vector<uint8_t> header, size_t gap = 0) {
        // The gap stands for an annotation. Its 0xAA bytes would show up in the first sample if
        // reading began at byte 24 instead of at the header's offset.
        header.insert(header.end(), gap, 0xAA);
        header.insert(header.end(), samples.begin(), samples.end());
        return header;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint8_t state;
        // Frames and first sample are compared only for files that open; refused files carry zeros
        // here.
        int32_t frames;
        LSample first;
    } cases[] = {
        {"plain 16-bit", file(AuHeader(24, 6, 3, 8000, 1)), kSourceOk, 3, 256 * 16},
        {"32-byte header with an annotation", file(AuHeader(32, 6, 3, 8000, 1), 8), kSourceOk, 3,
         256 * 16},
        {"size unknown", file(AuHeader(24, 0xFFFFFFFF, 3, 8000, 1)), kSourceOk, 3, 256 * 16},
        {"size beyond the file", file(AuHeader(24, 600, 3, 8000, 1)), kSourceOk, 3, 256 * 16},
        {"offset inside the header", file(AuHeader(8, 6, 3, 8000, 1)), kSourceOk, 3, 256 * 16},
        {"µ-law stereo", file(AuHeader(24, 6, 1, 8000, 2)), kSourceOk, 3, LG711::MuLawExpand(0x01)},
        {"A-law", file(AuHeader(24, 6, 27, 8000, 1)), kSourceOk, 6, LG711::ALawExpand(0x01)},
        {"8-bit signed", file(AuHeader(24, 6, 2, 8000, 1)), kSourceOk, 6, 4096},
        {"32-bit float refused", file(AuHeader(24, 6, 6, 8000, 1)), kSourceCodecFailed, 0, 0},
        {"bad magic", file(AuHeader(24, 6, 3, 8000, 1)), kSourceBadFormat, 0, 0},
        {"offset beyond the file", file(AuHeader(9999, 6, 3, 8000, 1)), kSourceBadFormat, 0, 0},
        {"0 channels", file(AuHeader(24, 6, 3, 8000, 0)), kSourceBadFormat, 0, 0},
        {"3 channels", file(AuHeader(24, 6, 3, 8000, 3)), kSourceBadFormat, 0, 0},
        {"0 Hz", file(AuHeader(24, 6, 3, 0, 1)), kSourceBadFormat, 0, 0},
        {"short header", {'.', 's', 'n', 'd', 0, 0}, kSourceBadFormat, 0, 0},
    };
    // The index must stay on the "bad magic" row, whose bytes are built as a valid file; a row
    // inserted above it moves the target.
    cases[9].bytes[1] = 'x';
    for (const Case& c : cases) {
        // Each case overwrites the same file, which works because the source of the case before is
        // gone by then.
        LSoundSource source = LAuFile::OpenSource(Write(c.bytes, "t.au"));
        ASSERT_EQ(source->GetState(), c.state) << c.what;
        if (c.state != kSourceOk)
            continue;
        EXPECT_EQ(source->GetEndSample(), c.frames) << c.what;
        EXPECT_EQ(test::ReadAll(*source)[0], c.first) << c.what;
    }
    EXPECT_EQ(LAuFile::OpenSource(dir.File("none.au"))->GetState(), kSourceOpenFailed);
}

TEST_F(RawFormatsTest, AiffHeaders) {
    // AIFF stores the rate as an 80-bit extended float: two bytes of sign and exponent, biased by
    // 16383, then a 64-bit mantissa with its leading 1 written out. 44100 lies between 2^15 and
    // 2^16, so the exponent is 0x400E and the mantissa begins with 0xAC44, which is 44100 itself.
    uint8_t rate44100[10], rate8000[10];
    LAifFile::EncodeRate(44100, rate44100);
    LAifFile::EncodeRate(8000, rate8000);
    const uint8_t expected44100[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(rate44100, expected44100, 10), 0);
    EXPECT_EQ(LAifFile::DecodeRate(rate44100), 44100u);
    // The bit below the mantissa's kept part rounds: 0x400E, 0xAC448000 is 44100.5 -> 44101.
    const uint8_t half[10] = {0x40, 0x0E, 0xAC, 0x44, 0x80, 0, 0, 0, 0, 0};
    EXPECT_EQ(LAifFile::DecodeRate(half), 44101u);

    const std::vector<uint8_t> samples = {0x01, 0x00, 0xFF, 0x00};
    // These rates cannot be unpacked by shifting a 32-bit mantissa right by 31 less the unbiased
    // exponent. 0x401F has exponent 32, a shift of -1, and stands for 2^32, one more than 32 bits
    // hold; 0x3F0E has -241, a shift of 272. 0x7FFF is the exponent kept for infinity and NaN.
    uint8_t negativeShift[10] = {0x40, 0x1F, 0x80, 0, 0, 0, 0, 0, 0, 0};
    uint8_t hugeExponent[10] = {0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0};
    uint8_t tinyExponent[10] = {0x3F, 0x0E, 0x80, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint8_t state;
        int32_t frames;
        int32_t rate;
    } cases[] = {
        {"16-bit mono", Aiff(1, 16, rate8000, samples), kSourceOk, 2, 8000},
        {"12-bit through the 16-bit path", Aiff(1, 12, rate8000, samples), kSourceOk, 2, 8000},
        {"8-bit stereo", Aiff(2, 8, rate44100, samples), kSourceOk, 2, 44100},
        {"20-byte COMM", Aiff(1, 16, rate8000, samples, 20), kSourceOk, 2, 8000},
        {"24-bit refused", Aiff(1, 24, rate8000, samples), kSourceCodecFailed, 0, 0},
        {"AIFF-C not supported", Aiff(1, 16, rate8000, samples, 18, "AIFC"), kSourceCodecFailed, 0,
         0},
        {"another form type", Aiff(1, 16, rate8000, samples, 18, "8SVX"), kSourceBadFormat, 0, 0},
        {"exponent shifting by a negative amount", Aiff(1, 16, negativeShift, samples),
         kSourceBadFormat, 0, 0},
        {"exponent shifting by 32 or more", Aiff(1, 16, tinyExponent, samples), kSourceBadFormat, 0,
         0},
        {"exponent of infinity", Aiff(1, 16, hugeExponent, samples), kSourceBadFormat, 0, 0},
        {"0 channels", Aiff(0, 16, rate8000, samples), kSourceBadFormat, 0, 0},
        {"no SSND", {}, kSourceBadFormat, 0, 0},
    };
    // As with the AU table, the index is tied to the row's place: 11 is "no SSND", left empty
    // above and filled here.
    auto& noSsnd = cases[11].bytes;
    noSsnd = Aiff(1, 16, rate8000, samples);
    // Keeps the 12-byte FORM start and the COMM chunk with its 8-byte head, 38 bytes in all. The
    // FORM size still says 50, so the reader meets the end of the file while the form claims more.
    noSsnd.resize(12 + 8 + 18);
    for (const Case& c : cases) {
        LSoundSource source = LAifFile::OpenSource(Write(c.bytes, "t.aif"));
        ASSERT_EQ(source->GetState(), c.state) << c.what;
        if (c.state != kSourceOk)
            continue;
        EXPECT_EQ(source->GetEndSample(), c.frames) << c.what;
        EXPECT_EQ(source->GetSampleRate(), c.rate) << c.what;
    }
}

TEST_F(RawFormatsTest, AiffAndAuFilesWeWriteReadBackHereAndInSox) {
    SONETTO_REQUIRE_PROGRAM("sox");
    std::vector<LSample> samples;
    // Multiples of 16 fit 16-bit files exactly, so equality can be asked for. 7919 is odd, so the
    // values do not repeat within 65536 steps, and a shifted or swapped sample shows.
    for (int i = 0; i < 2 * 3001; ++i)
        samples.push_back(((i * 7919) % 65536 - 32768) * 16);
    for (const char* name : {"ours.aif", "ours.au"}) {
        const std::string path = dir.File(name);
        {
            LSoundSink sink = std::string(name) == "ours.aif" ? LAifFile::OpenSink(path, 22050, 2)
                                                              : LAuFile::OpenSink(path, 22050, 2);
            // Two writes of different lengths, 1000 and 2001 frames, check that the header covers
            // their sum. The second starts at sample 2000 because frame 1000 of a stereo block
            // lies there.
            sink->Write(samples.data(), 1000);
            sink->Write(samples.data() + 2000, 2001);
        }
        LSoundSource source = std::string(name) == "ours.aif" ? LAifFile::OpenSource(path)
                                                              : LAuFile::OpenSource(path);
        ASSERT_EQ(source->GetState(), kSourceOk) << name;
        EXPECT_EQ(source->GetEndSample(), 3001) << name;
        EXPECT_EQ(source->GetSampleRate(), 22050) << name;
        EXPECT_EQ(test::ReadAll(*source), samples) << name;
        // A decoder that shares no code with ours reads the file too, so a header that only our
        // reader understands would fail here.
        const std::vector<int32_t> sox = test::SoxDecode32(path);
        ASSERT_EQ(sox.size(), samples.size()) << name;
        // Sox's 32-bit samples hold the 16-bit value in the upper half, while ours hold it times
        // 16, hence the shift by 12: a value of 1 is 65536 there and 16 here.
        for (size_t i = 0; i < sox.size(); ++i)
            ASSERT_EQ(sox[i] >> 12, samples[i]) << name << " sample " << i;
    }
}

TEST_F(RawFormatsTest, FilesWrittenBySoxReadSampleForSample) {
    SONETTO_REQUIRE_PROGRAM("sox");
    struct Case {
        const char* name;
        // Sox options that choose the output's encoding; the container follows from the extension
        // in the name.
        std::vector<std::string> encoding;
        bool aiff;
    } cases[] = {
        {"ulaw.au", {"-e", "u-law"}, false}, {"alaw.au", {"-e", "a-law"}, false},
        {"s16.au", {"-b", "16"}, false},     {"s8.au", {"-b", "8"}, false},
        {"s8.aif", {"-b", "8"}, true},       {"s16.aif", {"-b", "16"}, true},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File(c.name);
        std::vector<std::string> args = {"-n", "-r", "11025", "-c", "2"};
        // Sox applies format options to the next file named, so the encoding must stand after -n
        // and before the path to describe the output.
        args.insert(args.end(), c.encoding.begin(), c.encoding.end());
        args.insert(args.end(), {path, "synth", "0.3", "sine", "300-4000", "vol", "0.8"});
        ASSERT_TRUE(test::Sox(args)) << c.name;
        // Sox decodes the file it wrote, so both sides start from the same bytes. That makes an
        // exact comparison possible for the lossy µ-law and A-law files too.
        const std::vector<int32_t> sox = test::SoxDecode32(path);
        LSoundSource source = c.aiff ? LAifFile::OpenSource(path) : LAuFile::OpenSource(path);
        ASSERT_EQ(source->GetState(), kSourceOk) << c.name;
        const auto ours = test::ReadAll(*source);
        // Equal sizes are asserted first because the loop indexes both vectors with one counter.
        ASSERT_EQ(ours.size(), sox.size()) << c.name;
        for (size_t i = 0; i < ours.size(); ++i)
            ASSERT_EQ(ours[i], sox[i] >> 12) << c.name << " sample " << i;
    }
}

TEST(LRawSettings, LoadStoreAndDefaults) {
    MemoryStore store;
    // With nothing stored, each section has defaults of its own: 44100 Hz 16-bit for raw files,
    // 8000 Hz Dialogic ADPCM for the other.
    EXPECT_EQ(LRawSettings::Load(store, LRawSettings::kRawSection),
              (LRawSettings{44100, 1, kRawPcm16LE}));
    EXPECT_EQ(LRawSettings::Load(store, LRawSettings::kVoxSection),
              (LRawSettings{8000, 1, kRawDialogicAdpcm}));
    LRawSettings{22050, 2, kRawALaw}.Store(store, LRawSettings::kRawSection);
    // Reading the map directly pins the key names and the codec's number, so renaming a key or
    // renumbering the codecs, which would misread settings already saved, fails here.
    EXPECT_EQ(store.values["RawAudio/SampleRate"], 22050);
    EXPECT_EQ(store.values["RawAudio/Channels"], 2);
    EXPECT_EQ(store.values["RawAudio/Codec"], 2);
    EXPECT_EQ(LRawSettings::Load(store, LRawSettings::kRawSection),
              (LRawSettings{22050, 2, kRawALaw}));
    // A stored channel count of 0 must not reach the readers; loading turns it into 1.
    store.values["RawAudio/Channels"] = 0;
    EXPECT_EQ(LRawSettings::Load(store, LRawSettings::kRawSection).channels, 1);
}

TEST(LRawSettingsForm, OkAcceptsOnlyRatesInRange) {
    struct Case {
        // The text as typed. Both limits are included, so 6000 and 196000 pass and their outer
        // neighbours fail. Leading blanks and text after the number are tolerated, and a number
        // too large for 32 bits is refused.
        const char* typed;
        bool accepted;
    } cases[] = {{"5000", false},    {"5999", false},   {"6000", true},
                 {"196000", true},   {"196001", false}, {"abc", false},
                 {" 8000 Hz", true}, {"-8000", false},  {"99999999999", false}};
    for (const Case& c : cases) {
        // A new store and new settings for each row, so that an accepted row cannot make a later
        // refused one look as if it had stored something.
        MemoryStore store;
        LRawSettings settings;
        EXPECT_EQ(LRawSettingsForm::Accept(kRawMuLaw, c.typed, 1, settings, store, "RawAudio"),
                  c.accepted)
            << c.typed;
        // A refused rate must leave the store untouched: nothing is written, not even the valid
        // codec and channel choice.
        EXPECT_EQ(store.values.empty(), !c.accepted) << c.typed;
        if (c.accepted) {
            // The 1 passed to Accept is the position of the channel choice, not a count, so it
            // yields 2 channels.
            EXPECT_EQ(settings.channels, 2);
        }
    }
    // The limits in the message are the same ones the rows above test and have to change together
    // with them.
    EXPECT_EQ(LRawSettingsForm::kRateMessage,
              "Please enter a sample rate between 6000 and 196000.");
    EXPECT_EQ(LRawSettingsForm::kCodecTexts[6], "16 bit PCM (BE)");
}

} // namespace
} // namespace sonetto
