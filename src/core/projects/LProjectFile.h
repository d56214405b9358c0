#pragma once
// Projects (".snp"): the whole working state of the main window in one file, every open document
// with its audio, positions and view, which one was active, all bookmarks and all regions with
// their audio. Written and read whole by two long operations.
//
// File: version 1; the document count, then per document its record and its audio; the active
// index; the bookmark count and records (grouped by document in document order); the region
// count, then per region its record and its audio. Counts are single bytes: at most 255 of each
// kind are stored, and the record says how many were left out.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "process/LProcess.h"
#include "projects/LMarks.h"

namespace sonetto {

class LSEFile;

inline constexpr uint8_t kProjectVersion = 1;

struct LSESaveProject {
    std::string path;
    std::vector<const LSEFile*> documents; // in list order
    size_t activeIndex = 0;
    const std::vector<LBookmark>* bookmarks = nullptr;
    const std::vector<LRegion>* regions = nullptr;
    // What did not fit a count byte.
    size_t documentsLeftOut = 0;
    size_t bookmarksLeftOut = 0;
    size_t regionsLeftOut = 0;
};

// 0 saved; 1 cancelled; 2 failed (nothing could be created or written). The project is written
// under a temporary name and replaces the file of that name only when all of it was written, so a
// cancelled or failed save keeps the old project.
LProcessResult Process(LProgressDialog& dialog, LSESaveProject& record);

struct LSELoadProject {
    std::string path;
    // Filled by the load, in file order. A document's path is made absolute against the
    // project's folder and normalised, and kept only when the program can write files of its
    // extension; otherwise the document comes back untitled, so Save never writes over a file a
    // crafted project names. Positions are limited to the document; a region's path is made
    // absolute the same way.
    std::vector<std::unique_ptr<LSEFile>> documents;
    size_t activeIndex = 0;
    std::vector<LBookmark> bookmarks;
    std::vector<LRegion> regions;
    // The file is of another version (or not a project): the caller shows the version message.
    bool versionMismatch = false;
};

// 0 loaded; 1 cancelled; 2 failed (the file cannot be opened, is of another version, or is short
// or damaged). Unless the result is 0 the record holds nothing.
LProcessResult Process(LProgressDialog& dialog, LSELoadProject& record);

} // namespace sonetto
