/*
 * Puts the program's questions to the user through Qt message boxes and file dialogs, translating
 * requests into Qt's types and the results back. Both file questions set up a QFileDialog and pass
 * it to one shared helper, which fills it from the request, runs it and stores the chosen filter
 * in the request. Filters go to Qt with an extra pattern group that the dialog hides, so a
 * reported filter is looked up in both its full and its shortened form. Filter positions count
 * from 1 in the request but from 0 in the lists here.
 */
#include "windows/LQtUserInterface.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QStringList>
#include <QTreeView>

#include <algorithm>

#include "controller/LAudioFileFilters.h"
#include "windows/LDialogLook.h"

namespace sonetto {
namespace {

QString Q(std::string_view text) {
    // The length is passed because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QMessageBox::Icon QtIcon(LQtUserInterface::Icon icon) {
    using Icon = LQtUserInterface::Icon;
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Exclamation:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::None:
        break;
    }
    // Reached for None, and for a value outside the enumeration.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons QtButtons(LQtUserInterface::Buttons buttons) {
    using Buttons = LQtUserInterface::Buttons;
    switch (buttons) {
    case Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// The filter of the list a dialog names (it leaves out the pattern group it hides); -1 for none.
int FilterIndexOf(const QStringList& filters, const QString& chosen) {
    // With "Wave Files (*.wav) (*.wav)" in the list, a dialog that hides the last group reports
    // "Wave Files (*.wav)"; adding " (" to that matches the start of the full entry. The first
    // match wins when two entries share a text.
    for (qsizetype i = 0; i < filters.size(); ++i)
        if (filters[i] == chosen || filters[i].startsWith(chosen + " ("))
            return static_cast<int>(i);
    return -1;
}

// `name` with the extension of the filter's files in place of its own.
QString WithExtensionOf(QString name, const LQtUserInterface::FileFilter& filter) {
    const std::string extension = FilterExtension({filter.text, filter.pattern});
    // A filter that yields no extension leaves the name as it is.
    if (extension.empty())
        return name;
    // Only the part after the last dot is replaced: with ".aif", "song.mix.wav" becomes
    // "song.mix.aif". A dot in first place does not count as the start of an extension, so such a
    // name is kept whole and extended. No dot is added here; the extension must bring its own.
    const qsizetype own = name.lastIndexOf('.');
    if (own > 0)
        name.truncate(own);
    return name + Q(extension);
}

// Room for the size and the date of a file in the dialog's list (Qt's own dialog; a desktop's
// dialog lays itself out).
void WidenColumns(QFileDialog& dialog) {
    // Only enlarges: a dialog already wider or higher keeps that dimension.
    dialog.resize(std::max(dialog.width(), 820), std::max(dialog.height(), 480));
    auto* list = dialog.findChild<QTreeView*>("treeView");
    if (!list)
        return;
    const QFontMetrics metrics = list->fontMetrics();
    // The list writes its dates in the locale's short form; the widest date of the year.
    const QDateTime widest(QDate(2099, 12, 31), QTime(23, 59, 59));
    // The wider of the locale's form and a fixed long form, so the column fits either.
    const int date =
        std::max(metrics.horizontalAdvance(QLocale().toString(widest, QLocale::ShortFormat)),
                 metrics.horizontalAdvance(widest.toString("dd MMM yyyy HH:mm:ss")));
    QHeaderView* header = list->header();
    // Sections 0 to 3 are name, size, type and date; the added pixels leave room around the
    // measured text.
    header->resizeSection(0, 300);
    header->resizeSection(1, metrics.horizontalAdvance("999.99 MiB") + 24);
    header->resizeSection(2, metrics.horizontalAdvance("WAV audio") + 32);
    header->resizeSection(3, date + 32);
    header->setStretchLastSection(true);
}

// Runs a file dialog on a request; the chosen paths, or none on Cancel.
QStringList Run(QFileDialog& dialog, LQtUserInterface::FileRequest& request) {
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setWindowTitle(Q(request.title));
    if (!request.folder.empty())
        dialog.setDirectory(Q(request.folder));
    if (!request.defaultExtension.empty())
        dialog.setDefaultSuffix(Q(request.defaultExtension));
    QStringList filters;
    // Keeps the order of request.filters, so an index into one list is valid in the other.
    for (const auto& filter : request.filters)
        filters << QString::fromStdString(LQtUserInterface::QtFilter(filter));
    dialog.setNameFilters(filters);
    // An index outside 1 to the number of filters leaves the dialog's own selection.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    if (!request.fileName.empty())
        dialog.selectFile(Q(request.fileName));
    // The caller must have set the accept mode before this point. The handler keeps references to
    // the dialog and the request, so both have to outlive the connection, while the filter list is
    // copied.
    if (dialog.acceptMode() == QFileDialog::AcceptSave) {
        // Another type gives the name that type's extension.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, &request, filters](const QString& chosen) {
                             const int index = FilterIndexOf(filters, chosen);
                             if (index < 0)
                                 return;
                             // Qt's own dialog has this edit field, which holds what the user has
                             // typed so far. Without it the name the request started with is used.
                             auto* box = dialog.findChild<QLineEdit*>("fileNameEdit");
                             const QString name = box ? box->text() : Q(request.fileName);
                             if (name.isEmpty())
                                 return;
                             const QString renamed =
                                 WithExtensionOf(name, request.filters[size_t(index)]);
                             if (box)
                                 box->setText(renamed);
                             else
                                 dialog.selectFile(renamed);
                         });
    }
    WidenColumns(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // An unknown filter leaves the request's index alone; Cancel has already returned, so it
    // changes nothing in the request either.
    if (const int index = FilterIndexOf(filters, dialog.selectedNameFilter()); index >= 0)
        request.filterIndex = index + 1;
    return dialog.selectedFiles();
}

} // namespace

std::string LQtUserInterface::QtFilter(const FileFilter& filter) {
    // Qt separates patterns by spaces: "Audio" with "*.wav;*.aif" gives "Audio (*.wav *.aif)".
    std::string patterns = filter.pattern;
    for (char& c : patterns)
        if (c == ';')
            c = ' ';
    return filter.text + " (" + patterns + ")";
}

LQtUserInterface::Answer LQtUserInterface::ShowMessage(std::string_view text,
                                                       std::string_view caption, Icon icon,
                                                       Buttons buttons) const {
    QMessageBox box(QtIcon(icon), caption.empty() ? QString("Sonetto") : Q(caption), Q(text),
                    QtButtons(buttons), m_owner);
    box.setObjectName("LMessageBox");
    LDialogLook(box);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        // Cancel and every other result end here. A Yes/No box offers no Cancel, so its callers
        // get No instead.
        return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
}

bool LQtUserInterface::AskOpenFiles(FileRequest& request, std::vector<std::string>& paths) const {
    QFileDialog dialog(m_owner);
    dialog.setObjectName("LOpenFileDialog");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Multiple selection takes precedence over mustExist, and its mode accepts existing files
    // only. AnyFile also lets the user enter a name that does not exist yet.
    dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles
                                           : (request.mustExist ? QFileDialog::ExistingFile
                                                                : QFileDialog::AnyFile));
    // Cleared first, so paths from an earlier call do not survive a Cancel and make the result
    // true.
    paths.clear();
    for (const QString& file : Run(dialog, request))
        paths.push_back(file.toStdString());
    return !paths.empty();
}

bool LQtUserInterface::AskSaveFile(FileRequest& request, std::string& path) const {
    QFileDialog dialog(m_owner);
    dialog.setObjectName("LSaveFileDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // On Cancel the list is empty and the caller's path stays untouched.
    const QStringList files = Run(dialog, request);
    if (files.isEmpty())
        return false;
    path = files.front().toStdString();
    return true;
}

} // namespace sonetto
