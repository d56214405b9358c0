#pragma once
// The batch run of "sonetto-batch": each file is loaded into a private document and saved in the
// output format and folder, exactly as the batch converter's run does with an empty command list.
// Output settings come from the "BatchConverter" section unless the command line gives them.

#include <optional>
#include <string>
#include <vector>

#include "process/LProcess.h"
#include "process/LProgressDialog.h"

namespace sonetto {

class LUserInterface;

// The output format table of the batch converter ("SaveFileFormat" indexes it).
const std::vector<std::string>& LBatchOutputFormats();

// The output path for an input: the folder, a separator unless the folder is empty or ends with
// one, the input's file name without its folder and without the part from its last dot, and the
// extension.
std::string LBatchOutputPath(const std::string& input, const std::string& folder,
                             const std::string& extension);

// The input's own extension for the same-format option: from the last dot after the last slash,
// dot included; empty when there is none or the dot is the path's first character.
std::string LBatchInputExtension(const std::string& input);

// What two output paths are compared by: the real folder and the name, and the file a link
// names when the path is one, so "a/../b.wav" and "b.wav" are the same output.
std::string LBatchPathKey(const std::string& path);

struct LBatchRun {
    std::vector<std::string> files;
    std::optional<std::string> format;       // "--format": an extension, with or without its dot
    std::optional<std::string> outputFolder; // "--output-folder"
    LUserInterface* ui = nullptr;
    int converted = 0; // files done so far
};

// 0 when every file was converted; 1 when the user cancelled; 2 when a file could not be loaded
// or saved, or the stored format index names no format (the step shows its message). A run that
// stops leaves the outputs already written and the remaining inputs untouched. Two inputs whose
// outputs would have one name do not overwrite each other: the second is refused with a message
// naming both, the run goes on with the others, and its result is 2.
LProcessResult Process(LProgressDialog& dialog, LBatchRun& record);

// The tool's main(): "sonetto-batch [--format EXT] [--output-folder DIR] FILE...".
int LBatchMain(int argc, char** argv);

} // namespace sonetto
