#pragma once
// The walk over the editor's command line (MainDialog::EvRunArguments does what it finds):
//   "-batch" FILE   add FILE to the batch converter's list and start it; nothing after it counts
//   "/install"      finish the installation; nothing after it counts
//   "-runedit"      started by the file manager's edit action (with a file: no splash window)
//   *.snp           open the project
//   other path with an extension: open the audio file; an argument without one is skipped.
// Options compare without regard to case.

#include <string>
#include <vector>

namespace sonetto {

struct LRunArguments {
    struct Open {
        bool project; // ".snp" in any case
        std::string path;
    };
    std::vector<Open> opens; // in command-line order
    bool batch = false;      // "-batch" with a file after it
    std::string batchFile;
    bool install = false;
    bool runEdit = false;

    // The splash window shows only when no file was opened: it would cover the document the
    // user asked for (with "-runedit" or without).
    bool ShowSplash(bool fileOpened) const { return !fileOpened; }
};

// `arguments[0]` is the program, as in main's argument vector.
LRunArguments ParseRunArguments(const std::vector<std::string>& arguments);

} // namespace sonetto
