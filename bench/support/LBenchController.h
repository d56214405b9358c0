#pragma once
// The application controller for the benchmarks that time commands end to end: a user interface
// that answers every dialog with OK (after letting the benchmark fill in its values) and runs
// progress windows headless, and a clipboard that holds nothing.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controller/LClipboardExchange.h"
#include "controller/LUserInterface.h"
#include "process/LHeadlessProgress.h"

namespace sonetto::bench {

class LQuietInterface final : public LUserInterface {
public:
    // Fills in a dialog's values before its OK; without it every dialog is cancelled.
    std::function<void(LDialogValues&)> answer;

    LAnswer ShowMessage(std::string_view, std::string_view, LMessageIcon,
                        LMessageButtons) override {
        return LAnswer::Ok;
    }
    bool AskOpenFiles(LFileDialogRequest&, std::vector<std::string>&) override { return false; }
    bool AskSaveFile(LFileDialogRequest&, std::string&) override { return false; }
    bool RunDialog(LDialogValues& values) override {
        if (!answer)
            return false;
        answer(values);
        return true;
    }
    std::unique_ptr<LProgressDialog> CreateProgress(std::string title) override {
        return std::make_unique<LHeadlessProgress>(std::move(title));
    }
};

class LNoClipboard final : public LClipboardExchange {
public:
    void AnnounceWave() override {}
    bool GetWave(std::vector<uint8_t>&) override { return false; }
};

} // namespace sonetto::bench
