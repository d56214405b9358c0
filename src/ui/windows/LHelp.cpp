/*
 * Locates the folder of the manual's pages and turns a page name with an optional anchor into a
 * local file URL. The URL goes to a replacement opener when one is set, else to the desktop's
 * browser. When opening fails, the message box code looks the folder up again to tell absent pages
 * from a failed start.
 */
#include "windows/LHelp.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

#include "base/LTrace.h"

namespace sonetto {
namespace {

// A function-local static is built at its first use, so setter and reader share one object
// whatever the start-up order.
std::function<bool(const QUrl&)>& Opener() {
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

} // namespace

std::string LHelpFolder() {
    const QString program = QCoreApplication::applicationDirPath();
    // A folder counts when it holds index.html, and the first match wins.
    for (const QString& candidate : {program + "/help", program + "/../share/sonetto/help"})
        if (QFileInfo::exists(candidate + "/index.html"))
            return QDir(candidate).canonicalPath().toStdString();
    return {};
}

bool LOpenHelp(std::string_view page) {
    const std::string folder = LHelpFolder();
    if (folder.empty()) {
        LTRACE("LOpenHelp no help pages beside the program");
        return false;
    }
    std::string name(page.empty() ? std::string_view("index.html") : page);
    std::string anchor;
    // "edit.html#trim" becomes "edit.html" and "trim"; left in the path, the '#' would be taken as
    // part of the file name.
    if (const size_t hash = name.find('#'); hash != std::string::npos) {
        anchor = name.substr(hash + 1);
        name.resize(hash);
    }
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(folder + "/" + name));
    if (!anchor.empty())
        url.setFragment(QString::fromStdString(anchor));
    if (Opener())
        return Opener()(url);
    return QDesktopServices::openUrl(url);
}

void LShowHelp(QWidget* parent, std::string_view page) {
    if (LOpenHelp(page))
        return;
    const std::string folder = LHelpFolder();
    const QString text =
        folder.empty()
            ? QString("The manual could not be found: its pages belong in \"help\" beside the "
                      "program.")
            : QString("No web browser could be started to show the manual. Its pages are in "
                      "\"%1\"; open index.html there with any browser.")
                  .arg(QString::fromStdString(folder));
    QMessageBox::information(parent, "Sonetto", text);
}

void LSetHelpOpener(std::function<bool(const QUrl&)> opener) {
    Opener() = std::move(opener);
}

} // namespace sonetto
