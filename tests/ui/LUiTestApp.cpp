#include "LUiTestApp.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTimer>

#include <cstdlib>
#include <memory>

#include "app/LQtNotifyOwner.h"

namespace sonetto::test {

QApplication& UiApp() {
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    // Made once and never destroyed: Qt's own statics may already be gone at exit.
    static QApplication* app = nullptr;
    if (!app) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = new QApplication(argc, argv);
        new LQtNotifyOwner();
    }
    return *app;
}

void WhenModalShows(std::function<void(QWidget* modal)> action) {
    auto* timer = new QTimer(&UiApp());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

void ChooseFile(QWidget* fileDialog, const QString& name) {
    auto* dialog = qobject_cast<QFileDialog*>(fileDialog);
    if (!dialog) {
        ADD_FAILURE() << "not a file dialog";
        return;
    }
    auto* box = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (!box) {
        ADD_FAILURE() << "the file dialog has no name box";
        dialog->reject();
        return;
    }
    box->setText(name);
    // As typing into the box does (when it has the focus): a file the dialog had selected in its
    // list gives way to the name typed.
    if (auto* list = dialog->findChild<QAbstractItemView*>("listView"))
        list->selectionModel()->clearSelection();
    static_cast<QDialog*>(dialog)->accept(); // QFileDialog's own accept(), which reads the box
}

} // namespace sonetto::test
