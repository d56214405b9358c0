#pragma once
// Plug-in scanning in child processes. Unknown plug-in code first runs when a plug-in is scanned,
// so the scan is done by `sonetto-plugin-scan` (src/tools), one child per plug-in, several at once,
// each given 10 s: it loads the plug-in, asks for its name and counts, and gives it a smoke run
// (open, rate, block, resume, a block of sine, suspend, close). It answers on its standard output
// with a reply (WriteScanReply). A child that crashes, hangs or gives a bad reply puts the plug-in
// on the blacklist in the settings (section "PluginBlacklist", the file's path with its size and
// change time): a blacklisted plug-in is never listed or loaded again, until its file changes.
//
// Replies are kept in a cache file under the same key, so a folder is scanned once; a listing from
// the cache starts no child and loads nothing. The program's start loads no plug-in: scans happen
// when a plug-in dialog opens.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "process/LProcess.h"

namespace sonetto {

// One plug-in to scan: a VST library, or an LV2 plug-in (its URI and the binary it lives in).
struct LPluginTarget {
    enum class Kind : uint8_t { VST, LV2 };
    Kind kind = Kind::VST;
    std::string path; // the library file
    std::string uri;  // LV2 only

    static LPluginTarget VST(std::string path) { return {Kind::VST, std::move(path), {}}; }
    static LPluginTarget LV2(std::string binary, std::string uri) {
        return {Kind::LV2, std::move(binary), std::move(uri)};
    }
    // The name the target goes by in the blacklist and the cache.
    std::string KeyName() const;
};

// What a scan found out about one plug-in.
struct LPluginScanResult {
    bool accepted = false; // a usable plug-in; otherwise `reason` says why not
    std::string reason;
    std::string name;
    int32_t inputs = 0;
    int32_t outputs = 0;
    int32_t parameters = 0;
    int32_t flags = 0;
    int32_t latency = 0;

    bool operator==(const LPluginScanResult&) const = default;
};

// The longest reply a child may give, and the longest text in it.
inline constexpr size_t kMaxScanReplyBytes = 64 * 1024;
inline constexpr size_t kMaxScanTextBytes = 511;

// The reply text: "sonetto-plugin-scan 1", one "key value" line per field, "end". Control
// characters in texts become spaces and texts are cut at kMaxScanTextBytes.
std::string WriteScanReply(const LPluginScanResult& result);
// A reply read back; nothing for anything but a complete, well-formed reply (an unknown or
// repeated key, a number out of range, a missing "end", text after it, a reply too long).
std::optional<LPluginScanResult> ParseScanReply(std::string_view text);

// A file's size and change time (nanoseconds); nothing when it cannot be examined.
struct LPluginFileStamp {
    int64_t size = 0;
    int64_t mtime = 0;
    bool operator==(const LPluginFileStamp&) const = default;
};
std::optional<LPluginFileStamp> PluginFileStamp(const std::string& path);

// True when the target is on the blacklist with its file as it is now.
bool IsPluginBlacklisted(const LPluginTarget& target);
// Puts the target on the blacklist with its file's current stamp.
void BlacklistPlugin(const LPluginTarget& target);

// The scan program: the settings' "Components\sonetto-plugin-scan" "Path" when that can be run,
// else the one beside the running program or in its "../libexec/sonetto"; empty when none is
// found.
std::string PluginScanProgram();

// How a target came out of a scan.
enum class LPluginScanStatus : uint8_t {
    kListed,      // a plug-in (result.accepted)
    kRejected,    // not a usable plug-in (result.reason)
    kFailed,      // crashed, hung or answered badly: now on the blacklist
    kBlacklisted, // was on the blacklist: not run
    kNotScanned,  // the scan was cancelled first, or the scan program is missing
};

struct LPluginScanOutcome {
    LPluginScanStatus status = LPluginScanStatus::kNotScanned;
    LPluginScanResult result;
    std::string failure; // for kFailed: "crashed", "hung" or "gave a bad reply"
    bool fromCache = false;
};

// The scan of a list of targets (Process). Targets with a cached reply under their current stamp
// take it; the rest run in children.
struct LPluginScan {
    std::vector<LPluginTarget> targets;
    std::string program;                      // the scan program; empty: PluginScanProgram()
    int timeoutMs = 10000;                    // per child
    int parallel = 0;                         // children at once; 0: one per processor, at most 8
    std::string cacheFile;                    // empty: PluginScanCacheFile()
    std::vector<std::string> environment;     // extra "NAME=value" for the children (tests)
    std::vector<LPluginScanOutcome> outcomes; // one per target, filled by the scan
};

// Progress line 0 "Scanning plug-ins...", the bar over the targets. 0 when every target has its
// outcome, 1 when cancelled (the unscanned keep kNotScanned), 2 when the scan program is missing
// and children were needed.
LProcessResult Process(LProgressDialog& dialog, LPluginScan& scan);

// True when some target is neither blacklisted nor cached under its file's current stamp.
bool PluginScanNeedsChildren(const LPluginScan& scan);

// The cache file of scan replies: "plugin-scan.cache" in the program's shared data folder.
std::string PluginScanCacheFile();

// The child's side: the reply of one plug-in (what sonetto-plugin-scan prints). The VST scan is
// the library's entry, open, program 0, its name, then the smoke run; LV2 plug-ins are found by
// URI in the system's plug-ins (LV2_PATH).
LPluginScanResult ScanVSTPlugin(const std::string& path);
LPluginScanResult ScanLV2Plugin(const std::string& uri);

} // namespace sonetto
