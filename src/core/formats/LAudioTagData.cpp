#include "formats/LAudioTagData.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "base/LByteOrder.h"
#include "base/LPath.h"
#include "base/LText.h"
#include "base/LTrace.h"
#include "formats/LGenreNames.h"
#include "formats/LRiffWalk.h"

namespace sonetto {

namespace {

// --- ID3v1 ---

constexpr size_t kId3Bytes = 128;
constexpr size_t kTitleAt = 3, kArtistAt = 33, kAlbumAt = 63, kYearAt = 93, kCommentAt = 97;
constexpr size_t kTrackMarkAt = 125, kTrackAt = 126, kGenreAt = 127;

// A text field up to its first 0, at most `size` bytes, as UTF-8.
std::string Id3Text(const uint8_t* block, size_t at, size_t size) {
    const auto* start = reinterpret_cast<const char*>(block + at);
    const auto length = static_cast<size_t>(std::find(start, start + size, '\0') - start);
    return LLatin1ToUtf8(std::string_view(start, length));
}

// Puts a value into a field of `size` bytes, cut to `size - 1` characters (`size` for the year,
// which has no terminator of its own) and filled up with zeros inside the field only.
void PutId3Text(uint8_t* block, size_t at, size_t size, size_t maxChars, std::string_view value) {
    const std::string latin1 = LUtf8ToLatin1(value);
    const size_t length = std::min(latin1.size(), maxChars);
    std::memset(block + at, 0, size);
    std::memcpy(block + at, latin1.data(), length);
}

// The leading decimal digits of a text, when they make a number 0 ... 255.
std::optional<uint8_t> ByteNumber(std::string_view text) {
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + unsigned(c - '0');
        if (value > 255)
            return std::nullopt;
    }
    return static_cast<uint8_t>(value);
}

// --- RIFF ---

// Values longer than this are read only this far: tags are short texts, and no buffer is sized by
// a size a file claims.
constexpr size_t kMaxValueBytes = 4096;
// A "DISP" title holds at most this many bytes with its 0.
constexpr size_t kMaxDispBytes = 520;
constexpr uint32_t kDispText = 1;

struct InfoId {
    const char* id;
    std::string_view tag;
};
// The seven identifiers the program maps; the first of each tag is the one it writes ("TITLE" is
// written as "DISP" only).
constexpr std::array<InfoId, 7> kInfoIds = {{
    {"IPRD", LAudioTagData::kTitle},
    {"IART", LAudioTagData::kArtist},
    {"INAM", LAudioTagData::kAlbum},
    {"ICOP", LAudioTagData::kDate},
    {"IGNR", LAudioTagData::kGenre},
    {"ITRK", LAudioTagData::kTrackNumber},
    {"ICMT", LAudioTagData::kComment},
}};

const InfoId* FindInfoId(const uint8_t* id) {
    for (const InfoId& info : kInfoIds)
        if (LRiffIdIs(id, info.id))
            return &info;
    return nullptr;
}

struct Chunk {
    int64_t offset = 0; // of the header
    uint8_t id[4] = {};
    uint32_t size = 0;
    int64_t DataAt() const { return offset + 8; }
    int64_t End() const { return offset + 8 + size; }
};

// The chunks of the WAVE form, each lying whole inside `end`.
struct FormWalk {
    int64_t riffOffset = 0;
    int64_t fileSize = 0;
    std::vector<Chunk> chunks;
    // The chunks lead exactly to the end of the file (the last one may lack its pad byte).
    bool complete = false;
    bool missingPad = false;
};

// Walks the form's top-level chunks. For reading (`boundByForm`) they end where the form or the
// file ends, and a chunk running past that is kept cut to it and ends the walk; for writing they
// end with the file, and a chunk running past it ends the walk incomplete.
bool WalkForm(const LFileHandle& file, FormWalk& walk, bool boundByForm) {
    walk.fileSize = file.Size();
    int64_t offset = 0;
    if (walk.fileSize < 12 || !LRiffFindWaveForm(file, offset, &walk.riffOffset))
        return false;
    uint8_t riffSize[4];
    if (file.ReadAt(walk.riffOffset + 4, riffSize, 4) < 4)
        return false;
    const int64_t formEnd = walk.riffOffset + 8 + int64_t{LoadLE32(riffSize)};
    const int64_t end = boundByForm ? std::min(formEnd, walk.fileSize) : walk.fileSize;
    while (offset + 8 <= end) {
        Chunk chunk;
        uint8_t header[8];
        if (file.ReadAt(offset, header, 8) < 8)
            return true;
        chunk.offset = offset;
        std::memcpy(chunk.id, header, 4);
        chunk.size = LoadLE32(header + 4);
        if (chunk.End() > end) {
            if (boundByForm) {
                // What lies inside the form is still read.
                chunk.size = static_cast<uint32_t>(end - chunk.DataAt());
                walk.chunks.push_back(chunk);
            }
            return true;
        }
        walk.chunks.push_back(chunk);
        offset = chunk.End() + (chunk.size & 1);
    }
    walk.complete =
        offset == walk.fileSize || (offset == walk.fileSize + 1 && !walk.chunks.empty() &&
                                    walk.chunks.back().End() == walk.fileSize);
    walk.missingPad = offset == walk.fileSize + 1;
    return true;
}

// The sub-chunks of a LIST chunk, each lying whole inside it.
std::vector<Chunk> SubChunks(const LFileHandle& file, const Chunk& list) {
    std::vector<Chunk> subs;
    int64_t offset = list.DataAt() + 4;
    while (offset + 8 <= list.End()) {
        uint8_t header[8];
        if (file.ReadAt(offset, header, 8) < 8)
            break;
        Chunk sub;
        sub.offset = offset;
        std::memcpy(sub.id, header, 4);
        sub.size = LoadLE32(header + 4);
        if (sub.End() > list.End())
            break;
        subs.push_back(sub);
        offset = sub.End() + (sub.size & 1);
    }
    return subs;
}

bool IsInfoList(const LFileHandle& file, const Chunk& chunk) {
    uint8_t type[4];
    return LRiffIdIs(chunk.id, "LIST") && chunk.size >= 4 &&
           file.ReadAt(chunk.DataAt(), type, 4) == 4 && LRiffIdIs(type, "INFO");
}

// The text at `offset`, at most `bytes` long, up to its first 0. Empty on a short read.
std::string ReadText(const LFileHandle& file, int64_t offset, size_t bytes) {
    std::string text(std::min(bytes, kMaxValueBytes), '\0');
    const size_t got = file.ReadAt(offset, text.data(), text.size());
    text.resize(got);
    text.resize(std::min(text.find('\0'), text.size()));
    return text;
}

// A DISP chunk holding text: its type, and how many bytes its text may take.
bool IsTextDisp(const LFileHandle& file, const Chunk& chunk) {
    uint8_t type[4];
    return LRiffIdIs(chunk.id, "DISP") && chunk.size >= 4 &&
           file.ReadAt(chunk.DataAt(), type, 4) == 4 && LoadLE32(type) == kDispText;
}

// A chunk or sub-chunk as bytes: header, data, pad byte.
void AppendChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& data) {
    uint8_t header[8];
    std::memcpy(header, id, 4);
    StoreLE32(header + 4, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), header, header + 8);
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1)
        out.push_back(0);
}

std::vector<uint8_t> TextBytes(std::string_view text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

} // namespace

const std::string& LAudioTagData::GetTag(std::string_view name) const {
    static const std::string kEmpty;
    for (const Entry& entry : m_entries)
        if (entry.name == name)
            return entry.value;
    return kEmpty;
}

void LAudioTagData::SetTag(std::string_view name, std::string_view value) {
    for (Entry& entry : m_entries)
        if (entry.name == name) {
            entry.value = value;
            return;
        }
    m_entries.push_back({std::string(name), std::string(value)});
}

bool LAudioTagData::HasTags(std::string_view path) {
    return LPathExtensionIs(path, ".wav") || LPathExtensionIs(path, ".mp3");
}

bool LAudioTagData::CheckFile(const LFileHandle& file, std::string_view path,
                              std::string_view extension) {
    return file.IsOpen() && LPathExtensionIs(path, extension);
}

bool LAudioTagData::ReadTags(const std::string& path) {
    if (LPathExtensionIs(path, ".mp3"))
        return ReadTagsMp3(path);
    if (LPathExtensionIs(path, ".wav"))
        return UpdateTags(path, true);
    return false;
}

bool LAudioTagData::WriteTags(const std::string& path) {
    if (LPathExtensionIs(path, ".mp3"))
        return WriteTagsMP3(path);
    if (LPathExtensionIs(path, ".wav"))
        return WriteTagsWav(path);
    return false;
}

void LAudioTagData::Found(std::string_view name, std::string_view value, bool replace) {
    if (replace || GetTag(name).empty())
        SetTag(name, value);
}

// --- MP3 ---

bool LAudioTagData::ReadTagsMp3(const std::string& path) {
    const LFileHandle file(path, LFileHandle::Mode::Read);
    return CheckFile(file, path, ".mp3") && ReadMp3(file);
}

bool LAudioTagData::ReadMp3(const LFileHandle& file) {
    const int64_t size = file.Size();
    uint8_t block[kId3Bytes];
    if (size < int64_t{kId3Bytes} ||
        file.ReadAt(size - int64_t{kId3Bytes}, block, kId3Bytes) < kId3Bytes ||
        std::memcmp(block, "TAG", 3) != 0)
        return false;
    SetTag(kTitle, Id3Text(block, kTitleAt, 29));
    SetTag(kArtist, Id3Text(block, kArtistAt, 29));
    SetTag(kAlbum, Id3Text(block, kAlbumAt, 29));
    SetTag(kDate, Id3Text(block, kYearAt, 4));
    if (block[kTrackMarkAt] == 0 && block[kTrackAt] != 0) {
        SetTag(kComment, Id3Text(block, kCommentAt, 28));
        SetTag(kTrackNumber, std::to_string(block[kTrackAt]));
    } else {
        SetTag(kComment, Id3Text(block, kCommentAt, 29));
    }
    const uint8_t genre = block[kGenreAt];
    SetTag(kGenre, genre < kGenreCount ? std::string(LGenreNames()[genre]) : std::to_string(genre));
    return true;
}

bool LAudioTagData::WriteTagsMP3(const std::string& path) {
    const LFileHandle file(path, LFileHandle::Mode::Modify);
    if (!CheckFile(file, path, ".mp3"))
        return false;
    const int64_t size = file.Size();
    if (size < 0)
        return false;
    uint8_t block[kId3Bytes] = {};
    int64_t at = size;
    // A file shorter than a block has none: it gets one appended.
    if (size >= int64_t{kId3Bytes} &&
        file.ReadAt(size - int64_t{kId3Bytes}, block, kId3Bytes) == kId3Bytes &&
        std::memcmp(block, "TAG", 3) == 0)
        at = size - int64_t{kId3Bytes};
    else
        std::memset(block, 0, sizeof block);
    std::memcpy(block, "TAG", 3);

    struct Field {
        std::string_view tag;
        size_t at, size, maxChars;
    };
    const Field fields[] = {
        {kTitle, kTitleAt, 30, 29}, {kArtist, kArtistAt, 30, 29},   {kAlbum, kAlbumAt, 30, 29},
        {kDate, kYearAt, 4, 4},     {kComment, kCommentAt, 28, 28},
    };
    for (const Field& field : fields) {
        const std::string& value = GetTag(field.tag);
        if (value.empty())
            continue;
        PutId3Text(block, field.at, field.size, field.maxChars, value);
        if (field.tag == kComment)
            block[kTrackMarkAt] = 0;
    }
    if (const std::string& track = GetTag(kTrackNumber); !track.empty()) {
        if (const auto number = ByteNumber(track)) {
            block[kTrackMarkAt] = 0;
            block[kTrackAt] = *number;
        }
    }
    if (const std::string& genre = GetTag(kGenre); !genre.empty()) {
        if (genre[0] >= '0' && genre[0] <= '9') {
            if (const auto number = ByteNumber(genre))
                block[kGenreAt] = *number;
        } else if (const int index = LGenreIndexOf(genre); index >= 0) {
            block[kGenreAt] = static_cast<uint8_t>(index);
        }
    }
    return file.WriteAt(at, block, kId3Bytes);
}

// --- WAV ---

bool LAudioTagData::UpdateTags(const std::string& path, bool replace) {
    const LFileHandle file(path, LFileHandle::Mode::Read);
    return CheckFile(file, path, ".wav") && ReadWav(file, replace);
}

bool LAudioTagData::ReadWav(const LFileHandle& file, bool replace) {
    FormWalk walk;
    if (!WalkForm(file, walk, true))
        return false;
    for (const Chunk& chunk : walk.chunks) {
        if (IsInfoList(file, chunk)) {
            for (const Chunk& sub : SubChunks(file, chunk))
                if (const InfoId* info = FindInfoId(sub.id))
                    Found(info->tag, ReadText(file, sub.DataAt(), sub.size), replace);
        } else if (IsTextDisp(file, chunk)) {
            Found(
                kTitle,
                ReadText(file, chunk.DataAt() + 4, std::min<size_t>(chunk.size - 4, kMaxDispBytes)),
                replace);
        }
    }
    return true;
}

bool LAudioTagData::WriteTagsWav(const std::string& path) {
    const LFileHandle file(path, LFileHandle::Mode::Modify);
    if (!CheckFile(file, path, ".wav"))
        return false;
    // Tags the list lacks keep the values the file has.
    ReadWav(file, false);
    FormWalk walk;
    if (!WalkForm(file, walk, false) || !walk.complete) {
        LTRACE("LAudioTagData::WriteTagsWav %s: the chunks do not lead to the end of the file",
               path.c_str());
        return false;
    }

    // What goes where: first every mapped sub-chunk becomes free space, then values reuse free
    // sub-chunks of their exact size. Nothing is written before the whole plan stands.
    struct Write {
        int64_t at;
        std::vector<uint8_t> bytes;
    };
    std::vector<Write> writes;
    std::vector<std::string_view> pending;
    for (const InfoId& info : kInfoIds)
        if (info.tag != kTitle && !GetTag(info.tag).empty())
            pending.push_back(info.tag);

    for (const Chunk& chunk : walk.chunks) {
        if (!IsInfoList(file, chunk))
            continue;
        std::vector<Chunk> subs = SubChunks(file, chunk);
        for (Chunk& sub : subs) {
            if (!FindInfoId(sub.id))
                continue;
            // The freed data is zeroed as well, so no reader shows the old value under "    ".
            std::vector<uint8_t> blank(8 + sub.size, 0);
            std::memcpy(blank.data(), "    ", 4);
            StoreLE32(blank.data() + 4, sub.size);
            writes.push_back({sub.offset, std::move(blank)});
            std::memcpy(sub.id, "    ", 4);
        }
        for (Chunk& sub : subs) {
            if (!LRiffIdIs(sub.id, "    "))
                continue;
            const auto fits =
                std::find_if(pending.begin(), pending.end(), [&](std::string_view tag) {
                    return GetTag(tag).size() + 1 == sub.size;
                });
            if (fits == pending.end())
                continue;
            const InfoId* info =
                std::find_if(kInfoIds.begin(), kInfoIds.end(),
                             [&](const InfoId& i) { return i.tag == *fits && i.tag != kTitle; });
            std::vector<uint8_t> bytes(8);
            std::memcpy(bytes.data(), info->id, 4);
            StoreLE32(bytes.data() + 4, sub.size);
            const std::vector<uint8_t> text = TextBytes(GetTag(*fits));
            bytes.insert(bytes.end(), text.begin(), text.end());
            writes.push_back({sub.offset, std::move(bytes)});
            std::memcpy(sub.id, info->id, 4);
            pending.erase(fits);
        }
    }

    // The title: in place in the last text "DISP" chunk (the one readers take) when it has room
    // for exactly this text, padded or not; else a new chunk at the end.
    const std::string title(LUtf8Prefix(GetTag(kTitle), kMaxDispBytes - 1));
    bool titleWritten = title.empty();
    const Chunk* lastDisp = nullptr;
    for (const Chunk& chunk : walk.chunks)
        if (IsTextDisp(file, chunk))
            lastDisp = &chunk;
    if (!titleWritten && lastDisp) {
        const size_t text = lastDisp->size - 4;
        const size_t needed = title.size() + 1;
        if (text == needed || text == needed + (needed & 1)) {
            std::vector<uint8_t> bytes(title.begin(), title.end());
            bytes.resize(text, 0);
            writes.push_back({lastDisp->DataAt() + 4, std::move(bytes)});
            titleWritten = true;
        }
    }

    std::vector<uint8_t> append;
    if (walk.missingPad)
        append.push_back(0);
    if (!pending.empty()) {
        std::vector<uint8_t> list = {'I', 'N', 'F', 'O'};
        for (const InfoId& info : kInfoIds)
            if (std::find(pending.begin(), pending.end(), info.tag) != pending.end())
                AppendChunk(list, info.id, TextBytes(GetTag(info.tag)));
        AppendChunk(append, "LIST", list);
    }
    if (!titleWritten) {
        std::vector<uint8_t> disp(4);
        StoreLE32(disp.data(), kDispText);
        const std::vector<uint8_t> text = TextBytes(title);
        disp.insert(disp.end(), text.begin(), text.end());
        if (disp.size() & 1)
            disp.push_back(0);
        AppendChunk(append, "DISP", disp);
    }
    const int64_t newEnd = walk.fileSize + static_cast<int64_t>(append.size());
    const int64_t riffSize = newEnd - walk.riffOffset - 8;
    if (riffSize > int64_t{0xFFFFFFFFu}) {
        LTRACE("LAudioTagData::WriteTagsWav %s: the form would grow past 4 GB", path.c_str());
        return false;
    }

    for (const Write& write : writes)
        if (!file.WriteAt(write.at, write.bytes.data(), write.bytes.size()))
            return false;
    if (!append.empty() && !file.WriteAt(walk.fileSize, append.data(), append.size()))
        return false;
    // The RIFF size last: until it is written, a reader sees the form as it was.
    uint8_t size[4];
    StoreLE32(size, static_cast<uint32_t>(riffSize));
    return file.WriteAt(walk.riffOffset + 4, size, 4);
}

} // namespace sonetto
