#pragma once
// Collects the diagnostic trace while it lives, so a test can see which diagnostic a call made.

#include <string>
#include <vector>

#include "base/LTrace.h"

namespace sonetto::test {

class LTraceCapture {
public:
    LTraceCapture();
    ~LTraceCapture();

    bool Contains(const std::string& text) const;
    std::vector<std::string> texts;

private:
    LTraceHook m_previous;
};

} // namespace sonetto::test
