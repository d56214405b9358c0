/*
 * Sorts the command line into an LRunArguments in one pass. Batch and install end the pass, but
 * files gathered before them stay in opens.
 */
#include "app/LRunArguments.h"

#include "base/LPath.h"

namespace sonetto {

LRunArguments ParseRunArguments(const std::vector<std::string>& arguments) {
    LRunArguments run;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (LEqualsNoCase(argument, "-batch")) {
            // "-batch" as the last argument starts nothing.
            if (i + 1 < arguments.size()) {
                run.batch = true;
                run.batchFile = arguments[i + 1];
            }
            break;
        }
        if (LEqualsNoCase(argument, "/install")) {
            run.install = true;
            break;
        }
        if (LEqualsNoCase(argument, "-runedit")) {
            run.runEdit = true;
            continue;
        }
        // Unknown options have no case of their own: like paths, they are dropped or opened by
        // extension alone.
        if (LPathExtension(argument).empty())
            continue;
        run.opens.push_back({LPathExtensionIs(argument, ".snp"), argument});
    }
    return run;
}

} // namespace sonetto
