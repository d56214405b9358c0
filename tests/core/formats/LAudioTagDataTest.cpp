// WAV and MP3 tags: ours read back by the peer readers (ffprobe, exiftool, id3v2, mid3v2) with the
// program's own INFO mapping, the peers' tags read by us, the edge cases of both layouts, and
// after every WAV write a RIFF structure exiftool accepts with the audio bytes unchanged.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <map>

#include "base/LByteOrder.h"
#include "formats/LAudioTagData.h"
#include "formats/LGenreNames.h"
#include "support/LOracle.h"
#include "support/LTempDir.h"
#include "support/LWavBuilder.h"

namespace sonetto {
namespace {

using test::LWavBuilder;
using Bytes = std::vector<uint8_t>;
using T = LAudioTagData;

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
Bytes TextZ(const std::string& s) {
    Bytes b = Text(s);
    b.push_back(0);
    return b;
}
Bytes Info(const std::vector<std::pair<std::string, std::string>>& subs) {
    Bytes list = Text("INFO");
    for (const auto& [id, value] : subs) {
        const Bytes data = TextZ(value);
        Bytes header = Text(id);
        header.resize(8);
        StoreLE32(header.data() + 4, static_cast<uint32_t>(data.size()));
        list.insert(list.end(), header.begin(), header.end());
        list.insert(list.end(), data.begin(), data.end());
        if (data.size() & 1)
            list.push_back(0);
    }
    return list;
}

// An independent walk over the top-level chunks: id and data of each.
std::vector<std::pair<std::string, Bytes>> Chunks(const Bytes& file) {
    std::vector<std::pair<std::string, Bytes>> chunks;
    size_t at = 12;
    while (at + 8 <= file.size()) {
        const uint32_t size = LoadLE32(&file[at + 4]);
        const size_t end = std::min(file.size(), at + 8 + size);
        chunks.emplace_back(std::string(file.begin() + long(at), file.begin() + long(at) + 4),
                            Bytes(file.begin() + long(at) + 8, file.begin() + long(end)));
        at += 8 + size + (size & 1);
    }
    return chunks;
}
Bytes DataChunk(const std::string& path) {
    for (auto& [id, data] : Chunks(test::ReadFileBytes(path)))
        if (id == "data")
            return data;
    return {};
}
int CountChunks(const std::string& path, const std::string& wanted) {
    int n = 0;
    for (auto& [id, data] : Chunks(test::ReadFileBytes(path)))
        n += id == wanted;
    return n;
}

std::string Output(const std::vector<std::string>& argv) {
    std::string out;
    EXPECT_EQ(test::RunProgram(argv, &out), 0) << argv[0];
    return out;
}
// "key=value" lines (ffprobe) or "Key: value" / "KEY=value" lines, as a map.
std::map<std::string, std::string> Lines(const std::string& text, const std::string& separator) {
    std::map<std::string, std::string> values;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        const size_t sep = line.find(separator);
        if (sep != std::string::npos) {
            std::string key = line.substr(0, sep);
            while (!key.empty() && key.back() == ' ')
                key.pop_back();
            values[key] = line.substr(sep + separator.size());
        }
        at = end + 1;
    }
    return values;
}

::testing::AssertionResult ExiftoolValidates(const std::string& path) {
    const std::string out = Output({"exiftool", "-validate", "-warning", "-a", "-s", path});
    const auto values = Lines(out, ": ");
    const auto found = values.find("Validate");
    if (found != values.end() && found->second == "OK")
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << out;
}

LAudioTagData AllTags(const std::string& album = "Album Name") {
    LAudioTagData tags;
    tags.SetTag(T::kTitle, "Song Title");
    tags.SetTag(T::kArtist, "Some Artist");
    tags.SetTag(T::kAlbum, album);
    tags.SetTag(T::kGenre, "Jazz");
    tags.SetTag(T::kTrackNumber, "7");
    tags.SetTag(T::kDate, "1999");
    tags.SetTag(T::kComment, "A comment");
    return tags;
}

class AudioTagTest : public ::testing::Test {
protected:
    std::string Wav(const std::string& name, LWavBuilder builder = {}) {
        const std::string path = dir.File(name);
        if (builder.Build().size() == 12)
            builder.Fmt(1, 1, 8000, 16).Data(Bytes(200, 0x11));
        test::WriteFileBytes(path, builder.Build());
        return path;
    }
    std::string Mp3(const std::string& name, size_t bytes = 1000) {
        const std::string path = dir.File(name);
        test::WriteFileBytes(path, Bytes(bytes, 0xFF));
        return path;
    }
    // Writes the tags, then checks what every WAV write must keep.
    void WriteWav(const std::string& path, LAudioTagData tags) {
        const Bytes before = DataChunk(path);
        ASSERT_TRUE(tags.WriteTags(path));
        EXPECT_EQ(DataChunk(path), before) << "the audio changed";
        EXPECT_TRUE(ExiftoolValidates(path));
    }
    static LAudioTagData Read(const std::string& path) {
        LAudioTagData tags;
        tags.ReadTags(path);
        return tags;
    }
    test::LTempDir dir;
};

TEST_F(AudioTagTest, OursAreReadByThePeersWithTheProgramsMapping) {
    SONETTO_REQUIRE_PROGRAM("ffprobe");
    SONETTO_REQUIRE_PROGRAM("exiftool");
    SONETTO_REQUIRE_PROGRAM("id3v2");
    SONETTO_REQUIRE_PROGRAM("mid3v2");
    const std::string wav = Wav("a.wav");
    WriteWav(wav, AllTags());
    // The peers call our album (INAM) the title; the title is in DISP, which they do not show.
    const auto probe = Lines(Output({"ffprobe", "-v", "error", "-show_entries", "format_tags",
                                     "-of", "default=nw=1", wav}),
                             "=");
    EXPECT_EQ(probe.at("TAG:title"), "Album Name");
    EXPECT_EQ(probe.at("TAG:artist"), "Some Artist");
    EXPECT_EQ(probe.at("TAG:copyright"), "1999");
    EXPECT_EQ(probe.at("TAG:genre"), "Jazz");
    EXPECT_EQ(probe.at("TAG:comment"), "A comment");
    EXPECT_EQ(probe.at("TAG:track"), "7");
    const auto exif = Lines(Output({"exiftool", "-s", "-RIFF:all", wav}), ": ");
    EXPECT_EQ(exif.at("Title"), "Album Name");
    EXPECT_EQ(exif.at("Artist"), "Some Artist");
    EXPECT_EQ(exif.at("Copyright"), "1999");
    EXPECT_EQ(exif.at("Genre"), "Jazz");
    EXPECT_EQ(exif.at("Comment"), "A comment");
    EXPECT_EQ(exif.at("TrackNumber"), "7");

    const std::string mp3 = Mp3("a.mp3");
    LAudioTagData tags = AllTags();
    tags.SetTag(T::kTitle, "Café");
    ASSERT_TRUE(tags.WriteTags(mp3));
    const std::string id3 = Output({"id3v2", "-l", mp3});
    EXPECT_NE(id3.find("Title  : Caf\xE9 "), std::string::npos) << id3;
    EXPECT_NE(id3.find("Artist: Some Artist"), std::string::npos) << id3;
    EXPECT_NE(id3.find("Album  : Album Name"), std::string::npos) << id3;
    EXPECT_NE(id3.find("Year: 1999, Genre: Jazz (8)"), std::string::npos) << id3;
    EXPECT_NE(id3.find("Track: 7"), std::string::npos) << id3;
    const auto mutagen = Lines(Output({"mid3v2", "-l", mp3}), "=");
    // ID3v1 text is ISO-8859-1: the "é" is one byte, which mutagen shows as the same letter.
    EXPECT_EQ(mutagen.at("TIT2"), "Café");
    EXPECT_EQ(mutagen.at("TPE1"), "Some Artist");
    EXPECT_EQ(mutagen.at("TALB"), "Album Name");
    EXPECT_EQ(mutagen.at("TCON"), "Jazz");
    EXPECT_EQ(mutagen.at("TRCK"), "7");
    EXPECT_EQ(mutagen.at("TDRC"), "1999");
    EXPECT_EQ(mutagen.at("COMM"), "ID3v1 Comment=eng=A comment");
}

TEST_F(AudioTagTest, PeersTagsAreReadByUs) {
    SONETTO_REQUIRE_PROGRAM("id3v2");
    SONETTO_REQUIRE_PROGRAM("ffmpeg");
    const std::string mp3 = Mp3("b.mp3");
    Output({"id3v2", "-1", "-t", "Ti", "-a", "Ar", "-A", "Al", "-y", "2001", "-c", "Co", "-T", "9",
            "-g", "17", mp3});
    const LAudioTagData fromMp3 = Read(mp3);
    EXPECT_EQ(fromMp3.GetTag(T::kTitle), "Ti");
    EXPECT_EQ(fromMp3.GetTag(T::kArtist), "Ar");
    EXPECT_EQ(fromMp3.GetTag(T::kAlbum), "Al");
    EXPECT_EQ(fromMp3.GetTag(T::kDate), "2001");
    EXPECT_EQ(fromMp3.GetTag(T::kComment), "Co");
    EXPECT_EQ(fromMp3.GetTag(T::kTrackNumber), "9");
    EXPECT_EQ(fromMp3.GetTag(T::kGenre), "Rock");

    // ffmpeg puts its LIST before "data" and writes the album as IPRD, which we read as the title.
    const std::string source = Wav("plain.wav");
    const std::string wav = dir.File("ff.wav");
    ASSERT_TRUE(test::Ffmpeg({"-i", source, "-metadata", "title=TT", "-metadata", "artist=AA",
                              "-metadata", "album=AL", "-metadata", "genre=Rock", "-metadata",
                              "comment=CC", "-metadata", "copyright=2002", wav}));
    const LAudioTagData fromWav = Read(wav);
    EXPECT_EQ(fromWav.GetTag(T::kAlbum), "TT");
    EXPECT_EQ(fromWav.GetTag(T::kTitle), "AL");
    EXPECT_EQ(fromWav.GetTag(T::kArtist), "AA");
    EXPECT_EQ(fromWav.GetTag(T::kGenre), "Rock");
    EXPECT_EQ(fromWav.GetTag(T::kComment), "CC");
    EXPECT_EQ(fromWav.GetTag(T::kDate), "2002");
    // Writing into a file whose LIST stands before the audio keeps the audio where it is.
    LAudioTagData edit;
    edit.SetTag(T::kArtist, "BB");
    WriteWav(wav, edit);
    EXPECT_EQ(Read(wav).GetTag(T::kArtist), "BB");
    EXPECT_EQ(Read(wav).GetTag(T::kAlbum), "TT");
}

TEST_F(AudioTagTest, Id3v1Fields) {
    const std::string mp3 = Mp3("c.mp3");
    const auto block = [&] {
        const Bytes bytes = test::ReadFileBytes(mp3);
        return Bytes(bytes.end() - 128, bytes.end());
    };
    LAudioTagData tags;
    tags.SetTag(T::kTitle, std::string(35, 't'));
    tags.SetTag(T::kArtist, "Artist");
    tags.SetTag(T::kComment, std::string(40, 'c'));
    tags.SetTag(T::kGenre, "17");
    ASSERT_TRUE(tags.WriteTags(mp3));
    // No block yet: one is appended.
    EXPECT_EQ(test::ReadFileBytes(mp3).size(), 1128u);
    Bytes b = block();
    EXPECT_EQ(std::string(b.begin(), b.begin() + 3), "TAG");
    // A full field keeps its 0 inside it; the artist next to it is whole.
    EXPECT_EQ(b[32], 0);
    EXPECT_EQ(Read(mp3).GetTag(T::kTitle), std::string(29, 't'));
    EXPECT_EQ(Read(mp3).GetTag(T::kArtist), "Artist");
    EXPECT_EQ(Read(mp3).GetTag(T::kComment), std::string(28, 'c'));
    EXPECT_EQ(b[127], 17);

    // Writing again updates the block in place; empty values and unknown or too large numbers
    // leave their fields alone.
    LAudioTagData again;
    again.SetTag(T::kTitle, "New");
    again.SetTag(T::kComment, "");
    again.SetTag(T::kGenre, "No Such Genre");
    again.SetTag(T::kTrackNumber, "300");
    ASSERT_TRUE(again.WriteTags(mp3));
    EXPECT_EQ(test::ReadFileBytes(mp3).size(), 1128u);
    b = block();
    EXPECT_EQ(Read(mp3).GetTag(T::kTitle), "New");
    EXPECT_EQ(Read(mp3).GetTag(T::kComment), std::string(28, 'c'));
    EXPECT_EQ(b[126], 0);
    EXPECT_EQ(b[127], 17);
    again.SetTag(T::kGenre, "256");
    ASSERT_TRUE(again.WriteTags(mp3));
    EXPECT_EQ(block()[127], 17);
    EXPECT_EQ(Read(mp3).GetTag(T::kGenre), "Rock");

    // A track on a block whose comment filled byte 125 ends the comment there.
    Bytes bytes = test::ReadFileBytes(mp3);
    std::memset(&bytes[bytes.size() - 128 + 97], 'x', 29);
    test::WriteFileBytes(mp3, bytes);
    EXPECT_EQ(Read(mp3).GetTag(T::kComment), std::string(29, 'x'));
    LAudioTagData track;
    track.SetTag(T::kTrackNumber, "12");
    track.SetTag(T::kGenre, "rhythmic soul");
    ASSERT_TRUE(track.WriteTags(mp3));
    EXPECT_EQ(Read(mp3).GetTag(T::kTrackNumber), "12");
    EXPECT_EQ(Read(mp3).GetTag(T::kComment), std::string(28, 'x'));
    EXPECT_EQ(Read(mp3).GetTag(T::kGenre), "Rhythmic Soul");

    // A genre index past the list reads as its number.
    bytes = test::ReadFileBytes(mp3);
    bytes.back() = 200;
    test::WriteFileBytes(mp3, bytes);
    EXPECT_EQ(Read(mp3).GetTag(T::kGenre), "200");

    // A file shorter than a block gets one appended, never one written before its start.
    const std::string tiny = Mp3("tiny.mp3", 100);
    ASSERT_TRUE(AllTags().WriteTags(tiny));
    EXPECT_EQ(test::ReadFileBytes(tiny).size(), 228u);
    const Bytes tinyBytes = test::ReadFileBytes(tiny);
    EXPECT_EQ(Bytes(tinyBytes.begin(), tinyBytes.begin() + 100), Bytes(100, 0xFF));
    EXPECT_EQ(Read(tiny).GetTag(T::kArtist), "Some Artist");
}

TEST_F(AudioTagTest, WavEditsReuseFreeSpaceAndAppendOtherwise) {
    const std::string wav = Wav("d.wav");
    LAudioTagData tags;
    tags.SetTag(T::kTitle, "Odd");
    tags.SetTag(T::kArtist, "Abcde");
    WriteWav(wav, tags);
    EXPECT_EQ(CountChunks(wav, "LIST"), 1);
    EXPECT_EQ(CountChunks(wav, "DISP"), 1);

    // Titles of equal length, odd or even, keep one DISP chunk.
    for (const std::string title : {"Abc", "Abcd", "Wxyz"}) {
        tags.SetTag(T::kTitle, title);
        WriteWav(wav, tags);
        EXPECT_EQ(Read(wav).GetTag(T::kTitle), title);
    }
    EXPECT_EQ(CountChunks(wav, "DISP"), 2); // "Odd" then "Abcd" needed a chunk of its own
    tags.SetTag(T::kTitle, "A much longer title");
    WriteWav(wav, tags);
    EXPECT_EQ(CountChunks(wav, "DISP"), 3);
    EXPECT_EQ(Read(wav).GetTag(T::kTitle), "A much longer title");

    // A longer artist frees the old sub-chunk (blanked and zeroed) and appends a new LIST.
    tags.SetTag(T::kArtist, "Abcdefg");
    WriteWav(wav, tags);
    EXPECT_EQ(CountChunks(wav, "LIST"), 2);
    const Bytes file = test::ReadFileBytes(wav);
    const Bytes freed = {' ', ' ', ' ', ' ', 6, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_NE(std::search(file.begin(), file.end(), freed.begin(), freed.end()), file.end());
    // The old value is gone: the only "Abcde" left is the start of the new one.
    const std::string text(file.begin(), file.end());
    EXPECT_EQ(text.find("Abcde"), text.find("Abcdefg"));
    EXPECT_EQ(Read(wav).GetTag(T::kArtist), "Abcdefg");
    // Back to five letters: the free sub-chunk is used again, nothing is appended.
    const size_t size = file.size();
    tags.SetTag(T::kArtist, "Vwxyz");
    WriteWav(wav, tags);
    EXPECT_EQ(test::ReadFileBytes(wav).size(), size);
    EXPECT_EQ(Read(wav).GetTag(T::kArtist), "Vwxyz");
    // A tag the list lacks keeps its value in the file.
    LAudioTagData other;
    other.SetTag(T::kComment, "Hello");
    WriteWav(wav, other);
    EXPECT_EQ(Read(wav).GetTag(T::kArtist), "Vwxyz");
    EXPECT_EQ(Read(wav).GetTag(T::kComment), "Hello");
}

TEST_F(AudioTagTest, DamagedAndOddFiles) {
    // Odd audio without its pad byte: the pad is written first, so the walk finds what follows.
    const std::string odd =
        Wav("odd.wav", LWavBuilder().Fmt(1, 1, 8000, 8).Chunk("data", Bytes(101, 0x80), false));
    WriteWav(odd, AllTags());
    EXPECT_EQ(Read(odd).GetTag(T::kArtist), "Some Artist");
    EXPECT_EQ(test::ReadFileBytes(odd)[12 + 26 + 8 + 101], 0); // the pad after the audio

    // A LIST claiming more than the file: read within the file, never written into.
    Bytes list = Info({{"IART", "Cut"}});
    const std::string past =
        Wav("past.wav",
            LWavBuilder().Fmt(1, 1, 8000, 16).Data(Bytes(20, 1)).ChunkWithSize("LIST", 5000, list));
    EXPECT_EQ(Read(past).GetTag(T::kArtist), "Cut");
    const Bytes before = test::ReadFileBytes(past);
    EXPECT_FALSE(AllTags().WriteTags(past));
    EXPECT_EQ(test::ReadFileBytes(past), before);

    // A sub-chunk larger than its LIST ends the LIST's walk; a DISP larger than 520 bytes gives
    // at most 520.
    Bytes bad = Text("INFO");
    bad.insert(bad.end(), {'I', 'A', 'R', 'T', 0xFF, 0xFF, 0, 0, 'x'});
    Bytes disp = {1, 0, 0, 0};
    const Bytes longTitle(700, 'z');
    disp.insert(disp.end(), longTitle.begin(), longTitle.end());
    const std::string damaged = Wav("bad.wav", LWavBuilder()
                                                   .Fmt(1, 1, 8000, 16)
                                                   .Data(Bytes(20, 1))
                                                   .Chunk("LIST", bad)
                                                   .Chunk("DISP", disp));
    EXPECT_EQ(Read(damaged).GetTag(T::kArtist), "");
    EXPECT_EQ(Read(damaged).GetTag(T::kTitle), std::string(520, 'z'));

    // No INFO at all: every tag is empty.
    EXPECT_TRUE(Read(Wav("plain.wav")).Entries().empty());

    // Looking at a missing file's tags creates nothing; neither does a failed write.
    for (const std::string name : {"missing.mp3", "missing.wav"}) {
        const std::string path = dir.File(name);
        LAudioTagData tags;
        EXPECT_FALSE(tags.ReadTags(path));
        EXPECT_FALSE(AllTags().WriteTags(path));
        struct stat info {};
        EXPECT_NE(::stat(path.c_str(), &info), 0) << name;
    }
    EXPECT_FALSE(LAudioTagData::HasTags("song.ogg"));
    EXPECT_FALSE(AllTags().WriteTags(Mp3("x.ogg")));
}

TEST_F(AudioTagTest, Utf8TitlesAreCutAtCharacterBoundaries) {
    const std::string wav = Wav("u.wav");
    std::string title;
    for (int i = 0; i < 300; ++i)
        title += "é"; // two bytes each
    LAudioTagData tags;
    tags.SetTag(T::kTitle, title);
    WriteWav(wav, tags);
    // 519 bytes of text at most, cut before a split letter: 259 letters.
    EXPECT_EQ(Read(wav).GetTag(T::kTitle), title.substr(0, 518));
}

TEST(GenreNames, AreMutagensFirst148) {
    SONETTO_REQUIRE_PROGRAM("mid3v2"); // mutagen, on the system's python
    std::string out;
    ASSERT_EQ(test::RunProgram({"/usr/bin/python3", "-c",
                                "from mutagen._constants import GENRES\n"
                                "print('\\n'.join(GENRES[:148]))"},
                               &out),
              0);
    std::string ours;
    for (const std::string_view name : LGenreNames())
        ours += std::string(name) + "\n";
    EXPECT_EQ(out, ours);
    EXPECT_EQ(LGenreIndexOf("blues"), 0);
    EXPECT_EQ(LGenreIndexOf("SYNTHPOP"), 147);
    EXPECT_EQ(LGenreIndexOf("nothing"), -1);
}

} // namespace
} // namespace sonetto
