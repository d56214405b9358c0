/*
 * Times a callable or an outside program over several runs and reduces the times to a median,
 * which is printed beside a peer's. Programs go through one spawn-and-wait helper, and any result
 * but zero ends the benchmark with exit status 2. Wall-clock timing of a program reuses the loop
 * for callables, so it includes process start and exit. The scratch folder is shared by the whole
 * process and lives until it exits.
 */
#include "support/LBench.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace sonetto::bench {

namespace {

// Sorts its own copy and needs at least one value. An even count averages the middle two: 1, 2, 4,
// 9 gives (2 + 4) / 2 = 3.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs a program with its output sent to /dev/null; returns its exit status and the CPU seconds
// it used.
int Spawn(const std::vector<std::string>& argv, double* cpuSeconds) {
    // These pointers borrow the strings in argv, which must outlive the spawn; the list has to end
    // with a null pointer.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, so earlier runs don't add to its CPU time.
    if (wait4(pid, &status, 0, &usage) < 0)
        return -1;
    if (cpuSeconds)
        *cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // A program ended by a signal has no exit status and counts as -1, like a failed spawn.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Joined(const std::vector<std::string>& argv) {
    std::string text;
    for (const std::string& a : argv)
        text += (text.empty() ? "" : " ") + a;
    return text;
}

struct Folder {
    std::string path;
    Folder() {
        const char* base = std::getenv("TMPDIR");
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable
        // string.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/sonetto-bench-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::exit(2);
        }
        path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

} // namespace

double TimeMedian(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return Median(times);
}

double TimeProgramMedian(int runs, const std::vector<std::string>& argv) {
    return TimeMedian(runs, [&] {
        if (Spawn(argv, nullptr) != 0) {
            std::fprintf(stderr, "bench: %s failed\n", Joined(argv).c_str());
            std::exit(2);
        }
    });
}

double CpuProgramMedian(int runs, const std::vector<std::string>& argv) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        double cpu = 0;
        if (Spawn(argv, &cpu) != 0) {
            std::fprintf(stderr, "bench: %s failed\n", Joined(argv).c_str());
            std::exit(2);
        }
        times.push_back(cpu);
    }
    return Median(times);
}

void RunOrDie(const std::vector<std::string>& argv) {
    if (Spawn(argv, nullptr) != 0) {
        std::fprintf(stderr, "bench: %s failed\n", Joined(argv).c_str());
        std::exit(2);
    }
}

void PrintComparison(const std::string& name, double ours, const std::string& peer,
                     double peerSeconds) {
    // Above 1 means ours was faster: 0.5 s against a peer's 2 s prints 4.00.
    std::printf("bench %s: ours %.4f s, %s %.4f s, ratio %.2f\n", name.c_str(), ours, peer.c_str(),
                peerSeconds, ours > 0 ? peerSeconds / ours : 0.0);
    std::fflush(stdout);
}

const std::string& BenchFolder() {
    // Created on the first call; as a static it is also destroyed by std::exit, so failed
    // benchmarks remove their files too.
    static Folder folder;
    return folder.path;
}

int Runs(int fallback) {
    const char* text = std::getenv("SONETTO_BENCH_RUNS");
    // atoi gives 0 for text that isn't a number, which selects the fallback, as do negative
    // counts.
    const int runs = text ? std::atoi(text) : 0;
    return runs > 0 ? runs : fallback;
}

} // namespace sonetto::bench
