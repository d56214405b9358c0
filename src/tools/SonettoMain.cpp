// The editor program: one instance per user, the main window, the command line.

#include <QApplication>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/InstallDialog.h"
#include "app/LQtNotifyOwner.h"
#include "app/LRunArguments.h"
#include "app/LSettingKeys.h"
#include "app/LSettings.h"
#include "app/LSingleInstance.h"
#include "base/LTrace.h"
#include "document/LAudioCutTank.h"
#include "programs/LTempOutput.h"
#include "programs/LTempWave.h"
#include "windows/LArtwork.h"
#include "windows/LMainWindow.h"
#include "windows/LQtMainView.h"
#include "windows/LSplashWindow.h"

using namespace sonetto;

namespace {

// For the start-up benchmark and the end-to-end test: with SONETTO_EXIT_WHEN_SHOWN set, the
// program prints "shown" and ends as soon as the main window has been exposed.
class LShownProbe : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(watched);
            // Several exposes may arrive before the quit is handled; the first one counts.
            if (window && window->isExposed() && !m_shown) {
                m_shown = true;
                std::printf("shown\n");
                std::fflush(stdout);
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            }
        }
        return false;
    }

private:
    bool m_shown = false;
};

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);

    // A second start hands its file to the running instance before it opens any window.
    LSingleInstance instance;
    const LSingleInstance::Role role =
        instance.Start(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    if (role == LSingleInstance::Role::kHandedOver)
        return 0;

    QApplication app(argc, argv);
    QApplication::setApplicationName("Sonetto");
    QApplication::setOrganizationName("Halvorn Sonics");
    QApplication::setDesktopFileName("sonetto");
    QApplication::setWindowIcon(LAppIcon());
    LQtNotifyOwner notifyOwner;
    if (role == LSingleInstance::Role::kFirst)
        instance.Serve();

    // What runs killed before they could clean up left behind: their half-written outputs and
    // decoded files (the tank sweeps its own folders when it takes the working folder).
    LTempOutput::SweepLeftovers();
    LTempWave::SweepLeftovers();

    // The working folder of this run: the user's choice, else the "Current" data folder (made on
    // first use). A folder the user named is not created; without it cut files cannot be made
    // and documents read as silence, with no message at start-up.
    const std::string workingFolder =
        SettingsRead(keys::Settings::kWorkingFolder, InstallDialog::GetLocalDataFolder("Current"));
    if (!LAudioCutTank::Global().SetWorkingFolder(workingFolder))
        LTRACE("main cannot use the working folder %s", workingFolder.c_str());

    int result = 0;
    {
        LQtMainView view;
        LMainWindow& window = view.Window();
        LShownProbe probe;
        if (std::getenv("SONETTO_EXIT_WHEN_SHOWN"))
            app.installEventFilter(&probe);
        window.RestorePlacement();
        // The next start may go ahead: it finds this window's socket now.
        instance.ReleaseStartLock();
        instance.SetActivateHandler([&window] { window.BringToFront(); });
        instance.SetHandOverHandler([&view](uint32_t message, const std::string& path) {
            LTRACE("main hand-over %u %s", message, path.c_str());
            view.HandOver(message, path);
        });

        const bool splash = view.RunArguments(arguments);
        if (splash && !std::getenv("SONETTO_EXIT_WHEN_SHOWN"))
            (new LSplashWindow(&window))->show();
        result = app.exec();
        // The documents go with the view, releasing their cuts.
    }
    // Every cut file of this run is removed at a normal exit.
    LAudioCutTank::Global().ReleaseWorkingFolder();
    return result;
}
