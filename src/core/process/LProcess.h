#pragma once
// The results of a long operation and the way to run one. An operation is an overload
// `LProcessResult Process(LProgressDialog& dialog, Record& record)` on the type of its data record;
// it tests dialog.IsCancelled() often, cleans up and returns kCancelled once it reports true, and
// returns kFailed only after it has shown or logged why.

#include "process/LProgressDialog.h"

namespace sonetto {

// The values are those of the process results everywhere (0 done, 1 cancelled, 2 failed); the
// type keeps them from being mixed up with other numbers, and a result cannot be ignored.
enum class [[nodiscard]] LProcessResult : int{
    kDone = 0,
    kCancelled = 1,
    kFailed = 2,
};

// Opens the dialog (owner disabled meanwhile) and runs Process(dialog, record) in it. The result
// starts as kFailed, so an operation whose window could not be opened counts as failed.
template <class Record>
LProcessResult RunProcess(LProgressDialog& dialog, Record& record,
                          LProgressOwner* owner = nullptr) {
    LProcessResult result = LProcessResult::kFailed;
    dialog.Open(owner, [&](LProgressDialog& opened) {
        result = Process(opened, record);
        return true;
    });
    return result;
}

} // namespace sonetto
