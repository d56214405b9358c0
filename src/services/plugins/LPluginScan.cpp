/*
 * Sorts plug-ins into listed, rejected, failed and blacklisted by running a scan program once for
 * each unknown one, so that a plug-in that crashes or hangs takes only its child process with it.
 * A scan first settles what it can from the blacklist in the settings and from a cache file; the
 * remaining targets go to a limited number of children, whose piped replies one thread polls. A
 * failed child puts its target on the blacklist, while a valid reply, accepting or not, goes into
 * the cache. Both records hold the file's size and modification time, so a changed file is scanned
 * again. Children and cache share one strict text format.
 */
#include "plugins/LPluginScan.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "app/LFile.h"
#include "app/LSettings.h"
#include "base/LFileHandle.h"
#include "base/LPath.h"
#include "base/LTrace.h"
#include "process/LProgressDialog.h"
#include "programs/LChildProgram.h"
#include "programs/LComponents.h"

namespace sonetto {

namespace {

// Compared as a whole line. A child that answers with another header has given a bad reply, which
// blacklists its plug-in, so the scan program and this text must change together.
constexpr std::string_view kReplyHeader = "sonetto-plugin-scan 1";
constexpr std::string_view kCacheHeader = "sonetto-plugin-cache 1";
constexpr std::string_view kBlacklistSection = "PluginBlacklist";
constexpr std::string_view kScanComponent = "Components\\sonetto-plugin-scan";
// 16 MiB. A larger file is read as an empty cache, and the next scan that stores a result replaces
// it.
constexpr size_t kMaxCacheBytes = 16u << 20;

// Control characters become spaces because a reply is line-based: a name "A\nB" would otherwise
// end its line early, and ParseScanReply refuses such characters anyway. The cast keeps bytes from
// 0x80 up, as in UTF-8 names, from comparing as negative where char is signed.
std::string CleanText(std::string_view text) {
    std::string clean(text.substr(0, kMaxScanTextBytes));
    for (char& c : clean)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return clean;
}

// The whole text must be the number: "12x", " 12" and "+12" all fail, as does a value that
// overflows the type.
template <class Number> bool ParseNumber(std::string_view text, Number& value) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end && !text.empty();
}

// The lines of a text; a last line without its newline counts too.
std::vector<std::string_view> Lines(std::string_view text) {
    // The views point into the text, which must outlive them. "a\n\nb\n" gives "a", "" and "b":
    // empty lines count, but nothing follows the last newline.
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The form both the blacklist and the cache store: size 4096 and time 17 give "4096 17". Changing
// it makes every stored blacklist entry stop matching.
std::string StampText(const LPluginFileStamp& stamp) {
    return std::to_string(stamp.size) + " " + std::to_string(stamp.mtime);
}

bool IsRunnableFile(const std::string& path) {
    struct stat info {};
    // The regular-file test is needed because access() with X_OK also succeeds for a folder that
    // can be searched.
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// The cache: key name -> (stamp, result).
struct LCacheEntry {
    LPluginFileStamp stamp;
    LPluginScanResult result;
};
using LScanCache = std::map<std::string, LCacheEntry>;

LScanCache ReadCache(const std::string& path) {
    LScanCache cache;
    LFileHandle file(path, LFileHandle::Mode::Read);
    const int64_t size = file.IsOpen() ? file.Size() : -1;
    if (size <= 0 || size > int64_t(kMaxCacheBytes))
        return cache;
    std::string text(static_cast<size_t>(size), '\0');
    if (file.ReadAt(0, text.data(), text.size()) != text.size())
        return cache;
    const std::vector<std::string_view> lines = Lines(text);
    if (lines.empty() || lines[0] != kCacheHeader)
        return cache;
    // "entry SIZE MTIME KEY", then a reply up to its "end". A damaged entry ends the reading:
    // the cache only saves work, and what is not in it is scanned again.
    for (size_t i = 1; i < lines.size();) {
        const std::string_view head = lines[i];
        if (head.substr(0, 6) != "entry ")
            break;
        // The key is all that follows the third space, so paths with spaces survive. In "entry
        // 4096 17 /a b.so", a is 10 and b is 13: the size is the 4 characters from 6, the time the
        // 2 from 11, and the key "/a b.so".
        const size_t a = head.find(' ', 6);
        const size_t b = a == std::string_view::npos ? a : head.find(' ', a + 1);
        LCacheEntry entry;
        if (b == std::string_view::npos || !ParseNumber(head.substr(6, a - 6), entry.stamp.size) ||
            !ParseNumber(head.substr(a + 1, b - a - 1), entry.stamp.mtime))
            break;
        const std::string key(head.substr(b + 1));
        size_t end = i + 1;
        while (end < lines.size() && lines[end] != "end")
            ++end;
        if (end >= lines.size())
            break;
        // The lines are views into one text, so the reply is the unbroken stretch from the first
        // line after the head to the end of its "end" line, with no copying. With "end" directly
        // after the head it is one line, which ParseScanReply refuses.
        const std::string_view reply(
            lines[i + 1].data(),
            size_t(lines[end].data() + lines[end].size() - lines[i + 1].data()));
        const auto result = ParseScanReply(reply);
        if (!result)
            break;
        entry.result = *result;
        cache[key] = entry;
        i = end + 1;
    }
    return cache;
}

void WriteCache(const std::string& path, const LScanCache& cache) {
    std::string text(kCacheHeader);
    text += '\n';
    for (const auto& [key, entry] : cache) {
        // A newline in a file name would split the "entry" line, and reading would stop there and
        // lose every entry after it. Such a plug-in is simply scanned each time.
        if (key.find('\n') != std::string::npos)
            continue;
        text += "entry " + StampText(entry.stamp) + " " + key + "\n";
        text += WriteScanReply(entry.result);
    }
    // A failed write is only traced: the outcomes of this scan stand, and the next one has more to
    // do.
    if (!WriteWholeFile(path, text.data(), text.size()))
        LTRACE("LPluginScan the cache %s could not be written", path.c_str());
}

// One child at work.
struct LRunningScan {
    // Position in the scan's targets, not in the list of pending ones; the outcome and the stamp
    // are found by it.
    size_t index = 0;
    std::unique_ptr<LChildProgram> child;
    std::string output;
    std::chrono::steady_clock::time_point deadline;
    // Set once the output would pass kMaxScanReplyBytes. Reading goes on and drops the data, so
    // the child can't block on a full pipe, and Judge then calls the reply bad.
    bool tooLong = false;
};

std::vector<std::string> ChildArguments(const std::string& program, const LPluginTarget& target) {
    if (target.kind == LPluginTarget::Kind::VST)
        return {program, "vst", target.path};
    return {program, "lv2", target.uri};
}

// The outcome of a child that has ended (or was killed for taking too long).
LPluginScanOutcome Judge(LRunningScan& run, bool hung) {
    // The hang is tested first, since a killed child would otherwise pass for a crashed one. A
    // reply that parses but says "accepted 0" is a rejection, not a failure: it is cached and
    // never blacklisted by the scan.
    LPluginScanOutcome outcome;
    if (hung) {
        outcome.status = LPluginScanStatus::kFailed;
        outcome.failure = "hung";
        return outcome;
    }
    if (!run.child->Succeeded()) {
        outcome.status = LPluginScanStatus::kFailed;
        outcome.failure = "crashed";
        return outcome;
    }
    const auto result = run.tooLong ? std::nullopt : ParseScanReply(run.output);
    if (!result) {
        outcome.status = LPluginScanStatus::kFailed;
        outcome.failure = "gave a bad reply";
        return outcome;
    }
    outcome.result = *result;
    outcome.status = result->accepted ? LPluginScanStatus::kListed : LPluginScanStatus::kRejected;
    return outcome;
}

} // namespace

std::string LPluginTarget::KeyName() const {
    // One LV2 library can hold several plug-ins, so the URI is part of the key; otherwise they
    // would share one cache and blacklist entry.
    return kind == Kind::VST ? path : path + "\t" + uri;
}

std::string WriteScanReply(const LPluginScanResult& result) {
    std::string text(kReplyHeader);
    text += "\naccepted " + std::to_string(result.accepted ? 1 : 0) + "\n";
    // Empty texts are left out, and the reader then keeps its empty default.
    if (!result.reason.empty())
        text += "reason " + CleanText(result.reason) + "\n";
    if (!result.name.empty())
        text += "name " + CleanText(result.name) + "\n";
    text += "inputs " + std::to_string(result.inputs) + "\n";
    text += "outputs " + std::to_string(result.outputs) + "\n";
    text += "parameters " + std::to_string(result.parameters) + "\n";
    text += "flags " + std::to_string(result.flags) + "\n";
    text += "latency " + std::to_string(result.latency) + "\n";
    text += "end\n";
    return text;
}

std::optional<LPluginScanResult> ParseScanReply(std::string_view text) {
    if (text.size() > kMaxScanReplyBytes)
        return std::nullopt;
    std::vector<std::string_view> lines = Lines(text);
    // Requiring "end" as the last line is what detects a reply cut short, by a child that stopped
    // midway or a truncated cache.
    if (lines.size() < 2 || lines.front() != kReplyHeader || lines.back() != "end")
        return std::nullopt;
    LPluginScanResult result;
    struct LNumberField {
        std::string_view key;
        int32_t* value;
        int32_t minimum;
        int32_t maximum;
    };
    // Each entry points at a member of the local result, so a number lands there directly. "inputs
    // 64" passes and "inputs 65" refuses the whole reply; the flags may use the full 32-bit range.
    const LNumberField numbers[] = {
        {"inputs", &result.inputs, 0, 64},
        {"outputs", &result.outputs, 0, 64},
        {"parameters", &result.parameters, 0, 65536},
        {"flags", &result.flags, INT32_MIN, INT32_MAX},
        {"latency", &result.latency, 0, 1 << 20},
    };
    std::vector<std::string_view> seen;
    bool accepted = false;
    // Runs between the header and "end". The order of the fields is free, but a repeated or
    // unknown key refuses the reply, so a new field needs a case here as well as in
    // WriteScanReply.
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const size_t space = line.find(' ');
        if (space == std::string_view::npos)
            return std::nullopt;
        const std::string_view key = line.substr(0, space);
        const std::string_view value = line.substr(space + 1);
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            return std::nullopt;
        seen.push_back(key);
        for (char c : value)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                return std::nullopt;
        if (key == "accepted") {
            if (value != "0" && value != "1")
                return std::nullopt;
            result.accepted = value == "1";
            accepted = true;
        } else if (key == "reason" || key == "name") {
            if (value.size() > kMaxScanTextBytes)
                return std::nullopt;
            (key == "reason" ? result.reason : result.name) = std::string(value);
        } else {
            const auto field = std::find_if(std::begin(numbers), std::end(numbers),
                                            [key](const LNumberField& f) { return f.key == key; });
            if (field == std::end(numbers))
                return std::nullopt;
            // Parsed in 64 bits and checked against the range first, so the narrowing below can't
            // change the value.
            int64_t number = 0;
            if (!ParseNumber(value, number) || number < field->minimum || number > field->maximum)
                return std::nullopt;
            *field->value = static_cast<int32_t>(number);
        }
    }
    // The only field that must be there; the others keep their defaults when absent.
    if (!accepted)
        return std::nullopt;
    return result;
}

std::optional<LPluginFileStamp> PluginFileStamp(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // Nanoseconds since the epoch: 3 s and 5 ns give 3000000005. stat() follows links, so a link
    // carries its target's stamp.
    return LPluginFileStamp{int64_t{info.st_size},
                            int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec};
}

bool IsPluginBlacklisted(const LPluginTarget& target) {
    const auto stamp = PluginFileStamp(target.path);
    if (!stamp)
        return false;
    // The entry counts only for the very file that failed: installing another build changes the
    // stamp and lifts the block. The default "" never matches, as a stamp's text contains a space.
    return SettingsReadText(kBlacklistSection, target.KeyName(), "") == StampText(*stamp);
}

void BlacklistPlugin(const LPluginTarget& target) {
    const auto stamp = PluginFileStamp(target.path);
    LTRACE("BlacklistPlugin %s", target.KeyName().c_str());
    static_cast<void>(SettingsWriteText(kBlacklistSection, target.KeyName(),
                                        stamp ? StampText(*stamp) : std::string("0 0")));
}

std::string PluginScanProgram() {
    const std::string stored = SettingsReadKeyText(kScanComponent, "Path", "");
    // A stored path that no longer leads to a runnable file is passed over in favour of the
    // program's own folder, then the libexec folder beside it.
    if (IsRunnableFile(stored))
        return stored;
    const std::string folder = LProgramFolder();
    if (folder.empty())
        return {};
    for (const std::string& candidate :
         {LPathJoin(folder, "sonetto-plugin-scan"),
          LPathJoin(folder, "../libexec/sonetto/sonetto-plugin-scan")})
        if (IsRunnableFile(candidate))
            return candidate;
    return {};
}

std::string PluginScanCacheFile() {
    const std::string folder = LFile::GetSharedDataFolderApp();
    // An empty name turns the cache off: nothing is read or written, and only the blacklist spares
    // a child.
    return folder.empty() ? std::string() : LPathJoin(folder, "plugin-scan.cache");
}

namespace {

std::string CacheFileOf(const LPluginScan& scan) {
    return scan.cacheFile.empty() ? PluginScanCacheFile() : scan.cacheFile;
}

// The outcome a target has without a child: blacklisted, or cached under its file's stamp.
std::optional<LPluginScanOutcome> KnownOutcome(const LPluginTarget& target,
                                               const std::optional<LPluginFileStamp>& stamp,
                                               const LScanCache& cache) {
    LPluginScanOutcome outcome;
    // The blacklist comes first, so it wins over a good result cached under the same stamp.
    if (IsPluginBlacklisted(target)) {
        outcome.status = LPluginScanStatus::kBlacklisted;
        return outcome;
    }
    const auto cached = cache.find(target.KeyName());
    // A target without a stamp has no cached outcome, and one whose file has changed counts as
    // unknown until its new result replaces the old entry.
    if (!stamp || cached == cache.end() || !(cached->second.stamp == *stamp))
        return std::nullopt;
    outcome.result = cached->second.result;
    outcome.status =
        outcome.result.accepted ? LPluginScanStatus::kListed : LPluginScanStatus::kRejected;
    outcome.fromCache = true;
    return outcome;
}

} // namespace

bool PluginScanNeedsChildren(const LPluginScan& scan) {
    const std::string cacheFile = CacheFileOf(scan);
    const LScanCache cache = cacheFile.empty() ? LScanCache{} : ReadCache(cacheFile);
    // Uses the same test as Process, but stops at the first target that needs a child and starts
    // none.
    for (const LPluginTarget& target : scan.targets)
        if (!KnownOutcome(target, PluginFileStamp(target.path), cache))
            return true;
    return false;
}

LProcessResult Process(LProgressDialog& dialog, LPluginScan& scan) {
    dialog.SetText(0, "Scanning plug-ins...");
    const size_t count = scan.targets.size();
    // Clears the outcomes of an earlier run. Targets that are not reached, after a cancel or a
    // child that did not start, keep this default.
    scan.outcomes.assign(count, LPluginScanOutcome{});
    const std::string cacheFile = CacheFileOf(scan);
    LScanCache cache = cacheFile.empty() ? LScanCache{} : ReadCache(cacheFile);

    // What is known already: blacklisted, or cached under the file's current stamp.
    std::vector<size_t> pending;
    std::vector<std::optional<LPluginFileStamp>> stamps(count);
    for (size_t i = 0; i < count; ++i) {
        // Taken before any child starts: if the file is replaced during the scan, the result is
        // cached under the old stamp and the new file is scanned next time.
        stamps[i] = PluginFileStamp(scan.targets[i].path);
        if (auto known = KnownOutcome(scan.targets[i], stamps[i], cache)) {
            scan.outcomes[i] = std::move(*known);
            continue;
        }
        pending.push_back(i);
    }
    // Returns before the scan program is looked for, so a missing scanner is no error when
    // everything is known.
    if (pending.empty())
        return LProcessResult::kDone;
    const std::string program = scan.program.empty() ? PluginScanProgram() : scan.program;
    if (!IsRunnableFile(program)) {
        LTRACE("Process(LPluginScan) no scan program");
        dialog.ShowError("The plug-in scanner (sonetto-plugin-scan) was not found.");
        return LProcessResult::kFailed;
    }
    // hardware_concurrency() may return 0, which the clamp makes 1; 16 threads give 8 children. A
    // positive scan.parallel is taken as it is.
    const size_t parallel =
        scan.parallel > 0
            ? size_t(scan.parallel)
            : std::clamp<size_t>(std::thread::hardware_concurrency(), size_t{1}, size_t{8});

    std::vector<LRunningScan> running;
    size_t next = 0, done = 0;
    bool changed = false;
    // Called once for each child that started, after it has exited or been killed. The blacklist
    // is stored at once, the cache only in memory until the end. With 4 pending, the first call
    // shows 0.25.
    const auto finish = [&](LRunningScan& run, bool hung) {
        LPluginScanOutcome outcome = Judge(run, hung);
        const LPluginTarget& target = scan.targets[run.index];
        if (outcome.status == LPluginScanStatus::kFailed) {
            LTRACE("Process(LPluginScan) %s %s", target.KeyName().c_str(), outcome.failure.c_str());
            BlacklistPlugin(target);
        } else if (stamps[run.index]) {
            cache[target.KeyName()] = LCacheEntry{*stamps[run.index], outcome.result};
            changed = true;
        }
        scan.outcomes[run.index] = std::move(outcome);
        ++done;
        dialog.SetProgress(static_cast<double>(done) / static_cast<double>(pending.size()));
    };
    LProcessResult result = LProcessResult::kDone;
    while (next < pending.size() || !running.empty()) {
        while (running.size() < parallel && next < pending.size()) {
            LRunningScan run;
            run.index = pending[next++];
            run.child = std::make_unique<LChildProgram>();
            run.deadline =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(scan.timeoutMs);
            if (!run.child->Start(ChildArguments(program, scan.targets[run.index]),
                                  LChildProgram::Stream::Null, LChildProgram::Stream::Pipe,
                                  LChildProgram::Stream::Null)) {
                // Not the plug-in's fault: it stays unscanned.
                LTRACE("Process(LPluginScan) the scan program did not start");
                // Counted so that later finishes can still bring the progress to 1.
                ++done;
                continue;
            }
            running.push_back(std::move(run));
        }
        if (dialog.IsCancelled()) {
            result = LProcessResult::kCancelled;
            break; // the children are killed as their objects go
        }
        // Rebuilt each round in the order of the running list, because the loop below takes fds[i]
        // as the descriptor of running[i].
        std::vector<pollfd> fds;
        for (const LRunningScan& run : running)
            fds.push_back({run.child->OutputFd(), POLLIN, 0});
        const auto now = std::chrono::steady_clock::now();
        // At most 100 ms, so that a cancel is noticed soon, and less when a deadline is nearer: 30
        // ms left gives 30. A passed deadline is held at zero, since a negative timeout would make
        // poll() wait without limit.
        auto wait = std::chrono::milliseconds(100);
        for (const LRunningScan& run : running)
            wait = std::min(wait, std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::max(run.deadline - now, now - now)));
        if (!fds.empty())
            ::poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
        // Goes backwards because finished runs are erased on the way: an erase at i moves only the
        // entries above it, which have had their turn.
        for (size_t i = running.size(); i-- > 0;) {
            LRunningScan& run = running[i];
            bool ended = false;
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                char buffer[4096];
                // One read per round, so a ready descriptor never blocks the loop; a longer reply
                // takes more rounds. After a hang-up the remaining data still arrives first, and
                // only a read of 0 marks the end.
                const ssize_t n = ::read(run.child->OutputFd(), buffer, sizeof buffer);
                if (n > 0) {
                    if (run.output.size() + size_t(n) > kMaxScanReplyBytes)
                        run.tooLong = true;
                    else
                        run.output.append(buffer, size_t(n));
                } else if (n == 0 || errno != EINTR) {
                    ended = true;
                }
            }
            const bool late = std::chrono::steady_clock::now() >= run.deadline;
            if (ended) {
                run.child->CloseOutput();
                // Closing the output is not exiting, so the child gets what is left of its time to
                // exit: with a limit of 10000 ms and the end of output at 9700, that is 300 ms. If
                // it is still there after that, it counts as hung despite its reply.
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    run.deadline - std::chrono::steady_clock::now());
                const bool exited = run.child->WaitForExit(int(std::max<int64_t>(left.count(), 0)));
                if (!exited)
                    run.child->Kill();
                finish(run, !exited);
            } else if (late) {
                run.child->Kill();
                finish(run, true);
            } else {
                continue;
            }
            // Destroys the run and its child object, so the reference `run` must not be used after
            // this.
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // Also reached after a cancel, so results already gained are kept. The entries read at the
    // start are written back too, including those of plug-ins outside this scan.
    if (changed && !cacheFile.empty())
        WriteCache(cacheFile, cache);
    // kDone even when single plug-ins failed; those failures are found in the outcomes.
    return result;
}

} // namespace sonetto
