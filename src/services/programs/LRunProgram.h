#pragma once
// Running an outside program as a step of a long operation: the program runs while the progress
// window stays responsive, Cancel ends it, and only a program that ends by itself with exit code
// 0 counts as done.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "process/LProcess.h"
#include "process/LProgressDialog.h"
#include "programs/LChildProgram.h"

namespace sonetto {

// Runs the program with the arguments (standard input, output and error on the null device) and
// waits for it in slices of at most 500 ms; while it runs the bar creeps towards the end (1 - x,
// x from 0.97 shrinking by 1 % a slice). 0 when it ended with exit code 0; 1 when the user
// cancelled; 2 when it could not be started, ended with another code or a signal, or did not end
// within `timeLimitMs`. A cancelled or timed-out program is killed and reaped.
LProcessResult ProcessRunCommandLineProcess(LProgressDialog& dialog,
                                            const std::vector<std::string>& arguments,
                                            int timeLimitMs);

// The same for a child already started with its standard output on a pipe: every line it writes
// goes to `onLine` (without the line end) as it comes; the bar is the caller's. Results as above.
LProcessResult ProcessRunWithOutput(LProgressDialog& dialog, LChildProgram& child, int timeLimitMs,
                                    const std::function<void(std::string_view line)>& onLine);

// Runs a program and collects its standard output, without a window (short queries such as
// xdg-mime's); false when it cannot be started, fails or runs longer than `timeLimitMs`. It cannot
// be cancelled, so it is only for programs that answer at once.
bool RunAndCollectOutput(const std::vector<std::string>& arguments, int timeLimitMs,
                         std::string& output);

} // namespace sonetto
