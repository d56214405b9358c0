#pragma once
// The results of a long operation and the way to run one. An operation is an overload
// `int Process(LProgressDialog& dialog, Record& record)` on the type of its data record; it tests
// dialog.IsCancelled() often, cleans up and returns kProcessCancelled once it reports true, and
// returns kProcessFailed only after it has shown or logged why.

#include "process/LProgressDialog.h"

namespace sonetto {

enum LProcessResult : int {
    kProcessDone = 0,
    kProcessCancelled = 1,
    kProcessFailed = 2,
};

// Opens the dialog (owner disabled meanwhile) and runs Process(dialog, record) in it. The result
// starts as kProcessFailed, so an operation whose window could not be opened counts as failed.
template <class Record>
int RunProcess(LProgressDialog& dialog, Record& record, LProgressOwner* owner = nullptr) {
    int result = kProcessFailed;
    dialog.Open(owner, [&](LProgressDialog& opened) {
        result = Process(opened, record);
        return true;
    });
    return result;
}

} // namespace sonetto
