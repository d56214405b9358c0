#include "windows/LQtUserInterface.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

namespace sonetto {
namespace {

QString Q(std::string_view text) {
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

// Runs a file dialog on a request; the chosen paths, or none on Cancel.
QStringList Run(QFileDialog& dialog, LQtUserInterface::FileRequest& request) {
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setWindowTitle(Q(request.title));
    if (!request.folder.empty())
        dialog.setDirectory(Q(request.folder));
    if (!request.defaultExtension.empty())
        dialog.setDefaultSuffix(Q(request.defaultExtension));
    QStringList filters;
    for (const auto& filter : request.filters)
        filters << QString::fromStdString(LQtUserInterface::QtFilter(filter));
    dialog.setNameFilters(filters);
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // The dialog names the chosen filter without the pattern group it hides.
    const QString chosen = dialog.selectedNameFilter();
    for (qsizetype i = 0; i < filters.size(); ++i)
        if (filters[i] == chosen || filters[i].startsWith(chosen + " (")) {
            request.filterIndex = static_cast<int>(i) + 1;
            break;
        }
    return dialog.selectedFiles();
}

} // namespace

std::string LQtUserInterface::QtFilter(const FileFilter& filter) {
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
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
}

bool LQtUserInterface::AskOpenFiles(FileRequest& request, std::vector<std::string>& paths) const {
    QFileDialog dialog(m_owner);
    dialog.setObjectName("LOpenFileDialog");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles
                                           : (request.mustExist ? QFileDialog::ExistingFile
                                                                : QFileDialog::AnyFile));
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
    const QStringList files = Run(dialog, request);
    if (files.isEmpty())
        return false;
    path = files.front().toStdString();
    return true;
}

} // namespace sonetto
