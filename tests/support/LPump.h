#pragma once
// Runs the calling thread's posted notices (its headless notify owner) until a condition holds,
// waking as notices arrive rather than polling. For tests of the players and recorders, whose
// notices reach the thread that made them only when it pumps.

#include <functional>

namespace sonetto::test {

// True as soon as `done` holds (it is asked before the first wait and after every pump); false
// when `milliseconds` pass first.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 20000);

// Runs what has been posted so far, without waiting.
void PumpPending();

} // namespace sonetto::test
