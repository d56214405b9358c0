// Reads fuzz input as the reply of a scan child (a process that ran unknown plug-in code) and as
// the scan cache file that keeps such replies. Nothing may crash or hang; whatever reads as a
// reply stays within its limits and writes out as a reply that reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "LFuzzFile.h"
#include "plugins/LPluginScan.h"
#include "process/LHeadlessProgress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace sonetto;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto reply = ParseScanReply(text)) {
        if (reply->name.size() > kMaxScanTextBytes || reply->reason.size() > kMaxScanTextBytes ||
            reply->inputs < 0 || reply->inputs > 64 || reply->outputs < 0 || reply->outputs > 64)
            std::abort();
        const auto back = ParseScanReply(WriteScanReply(*reply));
        if (!back || !(*back == *reply))
            std::abort();
    }
    const fuzz::LFuzzFile file(data, size);
    LPluginScan scan;
    scan.cacheFile = file.Path();
    LHeadlessProgress progress("fuzz");
    if (RunProcess(progress, scan) != LProcessResult::kDone)
        std::abort();
    return 0;
}
