#pragma once
// What a dialog that plays audio plays: the owner hands it a fresh reader each time it starts
// playing or drawing, and keeps the name shown in the dialog's name field (the dialog writes an
// edited name back when it closes).

#include <string>

#include "stream/LSoundSource.h"

namespace sonetto {

class LPlayerOwner {
public:
    virtual ~LPlayerOwner() = default;

    // A reader over the owner's audio from its start.
    virtual LSoundSource GetSource() = 0;

    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

private:
    std::string m_name;
};

} // namespace sonetto
