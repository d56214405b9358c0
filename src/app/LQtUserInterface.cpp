/*
 * Turns the controller's plain requests into modal Qt dialogs and the outcome back into plain
 * values. OpenFiles and SaveFile each set up a QFileDialog with their own modes and hand it to
 * Run, which applies the shared settings, executes it and collects paths, folder and filter. Ask
 * does the same job for message boxes, and ShowMessage goes through it. Filter numbers count from
 * 1 on this side, while Qt's lists count from 0.
 */
#include "app/LQtUserInterface.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

namespace sonetto {
namespace {

QString Q(std::string_view text) {
    // The length is passed because a string_view need not end in a null byte.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QMessageBox::Icon QtIcon(LMessageIcon icon) {
    switch (icon) {
    case LMessageIcon::kInformation:
        return QMessageBox::Information;
    case LMessageIcon::kQuestion:
        return QMessageBox::Question;
    case LMessageIcon::kExclamation:
        return QMessageBox::Warning;
    case LMessageIcon::kError:
        return QMessageBox::Critical;
    case LMessageIcon::kNone:
        break;
    }
    return QMessageBox::NoIcon;
}

// Keeps the order and count of the request's filters, so position i here is filter index i + 1 in
// Run.
QStringList Filters(std::span<const LFileFilter> filters) {
    QStringList list;
    for (const LFileFilter& filter : filters)
        list << QString::fromStdString(LQtUserInterface::QtFilter(filter));
    return list;
}

LFileDialogResult Run(QFileDialog& dialog, const LFileDialogRequest& request) {
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setWindowTitle(Q(request.title));
    if (!request.folder.empty())
        dialog.setDirectory(Q(request.folder));
    if (!request.fileName.empty())
        dialog.selectFile(Q(request.fileName));
    if (!request.defaultSuffix.empty())
        dialog.setDefaultSuffix(Q(request.defaultSuffix));
    const QStringList filters = Filters(request.filters);
    dialog.setNameFilters(filters);
    // An index outside the list, such as 0, or 1 with an empty list, leaves the dialog's own
    // choice in place.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);

    LFileDialogResult result;
    // Set before the dialog runs, so a cancelled one returns the index it was given and no paths.
    result.filterIndex = request.filterIndex;
    if (dialog.exec() != QDialog::Accepted)
        return result;
    for (const QString& file : dialog.selectedFiles())
        result.paths.push_back(file.toStdString());
    if (!result.paths.empty())
        result.folder = QFileInfo(dialog.selectedFiles().front()).absolutePath().toStdString();
    // Looks up the filter text in the list the dialog was given: the third entry is found at 2 and
    // returned as 3. Without a match (-1) the requested index stays.
    const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
    if (chosen >= 0)
        result.filterIndex = static_cast<int>(chosen) + 1;
    return result;
}

} // namespace

// Qt wants the patterns in parentheses with spaces between them: text "Audio" with "*.wav;*.mp3"
// becomes "Audio (*.wav *.mp3)".
std::string LQtUserInterface::QtFilter(const LFileFilter& filter) {
    std::string patterns(filter.patterns);
    for (char& c : patterns)
        if (c == ';')
            c = ' ';
    return std::string(filter.text) + " (" + patterns + ")";
}

LAnswer LQtUserInterface::Ask(std::string_view text, std::string_view title, LButtons buttons,
                              LMessageIcon icon) const {
    QMessageBox::StandardButtons standard = QMessageBox::Ok;
    switch (buttons) {
    case LButtons::kOk:
        standard = QMessageBox::Ok;
        break;
    case LButtons::kOkCancel:
        standard = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case LButtons::kYesNo:
        standard = QMessageBox::Yes | QMessageBox::No;
        break;
    case LButtons::kYesNoCancel:
        standard = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    }
    QMessageBox box(QtIcon(icon), Q(title), Q(text), standard, m_owner);
    box.setObjectName("LMessageBox");
    // Cancel has no case of its own; the default branch answers for it too.
    switch (box.exec()) {
    case QMessageBox::Ok:
        return LAnswer::kOk;
    case QMessageBox::Yes:
        return LAnswer::kYes;
    case QMessageBox::No:
        return LAnswer::kNo;
    default:
        // Esc or the close box: the No of a Yes/No box, otherwise Cancel.
        return buttons == LButtons::kYesNo ? LAnswer::kNo : LAnswer::kCancel;
    }
}

void LQtUserInterface::ShowMessage(std::string_view text, std::string_view title,
                                   LMessageIcon icon) const {
    Ask(text, title, LButtons::kOk, icon);
}

LFileDialogResult LQtUserInterface::OpenFiles(const LFileDialogRequest& request) const {
    QFileDialog dialog(m_owner);
    dialog.setObjectName("LOpenFileDialog");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    return Run(dialog, request);
}

LFileDialogResult LQtUserInterface::SaveFile(const LFileDialogRequest& request) const {
    QFileDialog dialog(m_owner);
    dialog.setObjectName("LSaveFileDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts a name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    // The replace question is the saving step's own, with its own text.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    return Run(dialog, request);
}

} // namespace sonetto
