#pragma once
// A small harness for benchmarks that compare our code with peer programs on the same input.
// Every figure is the median of several runs made in the same invocation.

#include <functional>
#include <string>
#include <vector>

namespace sonetto::bench {

// Median wall-clock seconds of `runs` calls of `work`.
double TimeMedian(int runs, const std::function<void()>& work);

// Median wall-clock seconds of `runs` runs of a program (argument vector, no shell; its output
// discarded). Aborts the benchmark with a message when the program fails.
double TimeProgramMedian(int runs, const std::vector<std::string>& argv);

// Median CPU seconds (user + system) of `runs` runs of a program.
double CpuProgramMedian(int runs, const std::vector<std::string>& argv);

// Runs a program and fails the benchmark when it exits non-zero (used to make inputs).
void RunOrDie(const std::vector<std::string>& argv);

// Prints "bench <name>: ours <s> s, <peer> <s> s, ratio <peer/ours>".
void PrintComparison(const std::string& name, double ours, const std::string& peer,
                     double peerSeconds);

// A scratch folder for inputs and outputs, removed at exit.
const std::string& BenchFolder();

// The number of timed runs: SONETTO_BENCH_RUNS, or `fallback`.
int Runs(int fallback = 5);

} // namespace sonetto::bench
