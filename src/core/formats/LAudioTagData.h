#pragma once
// The descriptive tags of a ".wav" or ".mp3" file (title, artist, album, genre, track number,
// copyright/date, comment) as name/value texts, read from the file on disk and written back into
// it in place: the document's audio is never saved again for a tag.
//
// MP3 files carry an ID3v1 block in their last 128 bytes (its texts are ISO-8859-1, as every
// other reader takes them); WAV files carry RIFF "LIST"/"INFO" sub-chunks and a "DISP" text chunk
// for the title (UTF-8). The INFO mapping is this program's own: "INAM" carries the album and
// "ICOP" the date, so other readers show our album as the title.
//
// Readers open the file read-only and writers only an existing file: looking at the tags of a
// missing file never creates one. Every size read from a file is limited to its container (a
// sub-chunk to its LIST, a chunk to its form and the file), and no buffer is sized by a claimed
// size. A WAV writer changes nothing unless the chunks of the form lead exactly to the end of the
// file; it blanks and reuses free sub-chunks in place, appends what does not fit at an even offset
// and updates the RIFF size last, so a write cut short loses the new tags, never audio.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/LFileHandle.h"

namespace sonetto {

class LAudioTagData {
public:
    static constexpr std::string_view kTitle = "TITLE";
    static constexpr std::string_view kArtist = "ARTIST";
    static constexpr std::string_view kAlbum = "ALBUM";
    static constexpr std::string_view kGenre = "GENRE";
    static constexpr std::string_view kTrackNumber = "TRACKNUMBER";
    static constexpr std::string_view kDate = "DATE";
    static constexpr std::string_view kComment = "COMMENT";

    struct Entry {
        std::string name;
        std::string value;
    };

    // The value of a tag (names compare exactly); empty when the list has none.
    const std::string& GetTag(std::string_view name) const;
    // Replaces the value of an existing entry or appends a new one.
    void SetTag(std::string_view name, std::string_view value);
    const std::vector<Entry>& Entries() const { return m_entries; }

    // True for the names whose tags can be edited: ".wav" and ".mp3".
    static bool HasTags(std::string_view path);

    // By extension: ".mp3" ReadTagsMp3, ".wav" UpdateTags with replacement; anything else reads
    // nothing (false).
    bool ReadTags(const std::string& path);
    // By extension: ".mp3" WriteTagsMP3, ".wav" WriteTagsWav; anything else writes nothing. True
    // when the tags are in the file.
    bool WriteTags(const std::string& path);

    // The ID3v1 block at the end of the file; false without one.
    bool ReadTagsMp3(const std::string& path);
    // Updates the file's ID3v1 block in place, or appends one. Empty values leave their fields as
    // they were.
    bool WriteTagsMP3(const std::string& path);
    // Reads the INFO sub-chunks and "DISP" chunks of the WAVE form. With `replace` every value
    // found is stored (later chunks override earlier ones); without, only into tags still empty.
    bool UpdateTags(const std::string& path, bool replace);
    // Writes the list into the WAVE form (the file's tags that the list lacks are kept).
    bool WriteTagsWav(const std::string& path);

    // A handle that is open, for a name with the expected extension.
    static bool CheckFile(const LFileHandle& file, std::string_view path,
                          std::string_view extension);

private:
    bool ReadMp3(const LFileHandle& file);
    bool ReadWav(const LFileHandle& file, bool replace);
    void Found(std::string_view name, std::string_view value, bool replace);

    std::vector<Entry> m_entries;
};

} // namespace sonetto
