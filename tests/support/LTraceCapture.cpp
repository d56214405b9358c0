/*
 * Installs a trace hook that copies each text it gets and puts the previous hook back at the end,
 * so nested captures must end in reverse order.
 */
#include "support/LTraceCapture.h"

namespace sonetto::test {

LTraceCapture::LTraceCapture() {
    m_previous = LTraceSetHook([this](std::string_view text) { texts.emplace_back(text); });
}

LTraceCapture::~LTraceCapture() {
    LTraceSetHook(std::move(m_previous));
}

bool LTraceCapture::Contains(const std::string& text) const {
    for (const std::string& t : texts)
        if (t.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace sonetto::test
