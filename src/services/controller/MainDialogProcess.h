#pragma once
// Runs one of the controller's long operations in a progress window of the user interface, with
// the main window disabled meanwhile.

#include <memory>
#include <string>

#include "controller/LMainView.h"
#include "controller/LUserInterface.h"
#include "process/LProcess.h"

namespace sonetto {

template <class Record>
LProcessResult RunInProgress(LUserInterface& ui, LMainView& view, const std::string& title,
                             Record& record) {
    std::unique_ptr<LProgressDialog> progress = ui.CreateProgress(title);
    return RunProcess(*progress, record, view.GetProgressOwner());
}

} // namespace sonetto
