#include "windows/LQtProgressDialog.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include "windows/LArtwork.h"
#include "windows/LDialogLook.h"

namespace sonetto {

void LQtProgressOwner::SetEnabled(bool enabled) {
    if (m_widget)
        m_widget->setEnabled(enabled);
}

void LQtProgressOwner::Activate() {
    if (!m_widget)
        return;
    m_widget->activateWindow();
    m_widget->setFocus(Qt::OtherFocusReason);
}

// The dialog itself. Esc, the Cancel button and the close box all reach reject(), which hands the
// cancel to the framework; the framework then calls DestroyProgressWindow.
class LQtProgressDialog::ProgressWindow final : public QDialog {
public:
    ProgressWindow(LQtProgressDialog& owner, QWidget* parent) : QDialog(parent), m_owner(owner) {
        setObjectName("LProgressDialog");
        setModal(false);
        setWindowTitle(QString::fromStdString(owner.Title()));

        auto* icon = new QLabel(this);
        icon->setPixmap(LAppIcon().pixmap(24, 24));
        icon->setFixedSize(24, 24);
        for (int i = 0; i < 2; ++i) {
            lines[i] = new QLabel(this);
            lines[i]->setObjectName(QString("id%1").arg(100 + i));
            lines[i]->setMinimumWidth(260);
        }
        bar = new QProgressBar(this);
        bar->setObjectName("id102");
        bar->setRange(0, 100);
        bar->setValue(0);
        auto* product = new QLabel("Sonetto", this);
        auto* cancel = new QPushButton("Cancel", this);
        cancel->setObjectName("id2");
        cancel->setAutoDefault(false);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

        auto* top = new QHBoxLayout;
        top->addWidget(icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->addWidget(lines[0]);
        texts->addWidget(lines[1]);
        top->addLayout(texts, 1);
        auto* bottom = new QHBoxLayout;
        bottom->addWidget(product, 1);
        bottom->addWidget(cancel);
        auto* all = new QVBoxLayout(this);
        all->addLayout(top);
        all->addWidget(bar);
        all->addLayout(bottom);
        LDialogLook(*this);
    }

    void reject() override {
        if (m_closing)
            return;
        m_closing = true;
        m_owner.CancelledByUser();
    }

    // Closing by the framework (end of the operation, or after a cancel).
    void Finish() {
        m_closing = true;
        hide();
        // Cancel arrives inside this window's own event handling, so it is deleted later.
        deleteLater();
    }

    QLabel* lines[2] = {};
    QProgressBar* bar = nullptr;

private:
    LQtProgressDialog& m_owner;
    bool m_closing = false;
};

LQtProgressDialog::LQtProgressDialog(std::string title) : LProgressDialog(std::move(title)) {}

LQtProgressDialog::~LQtProgressDialog() {
    if (m_window)
        DestroyProgressWindow();
}

QDialog* LQtProgressDialog::Window() const {
    return m_window;
}

bool LQtProgressDialog::CreateProgressWindow(LProgressOwner* owner) {
    if (!qApp)
        return false;
    auto* qtOwner = dynamic_cast<LQtProgressOwner*>(owner);
    m_ownerWidget = qtOwner ? qtOwner->Widget() : nullptr;
    QWidget* ownerWindow = m_ownerWidget ? m_ownerWidget->window() : nullptr;
    // Over the dialog that started the operation when one is up (a modal dialog stays above its
    // own owner, so a window over the owner alone would open behind it), else over the owner.
    QWidget* above = QApplication::activeModalWidget();
    if (!above)
        above = ownerWindow;
    // A window of its own rather than a child of the owner: disabling the owner would disable a
    // child too. It stays over that window as its transient window.
    m_window = new ProgressWindow(*this, nullptr);
    if (above) {
        m_window->winId();
        if (m_window->windowHandle() && above->windowHandle())
            m_window->windowHandle()->setTransientParent(above->windowHandle());
        m_window->adjustSize();
        m_window->move(above->geometry().center() - m_window->rect().center());
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // The operation runs on this thread and pumps events only when it asks for a cancel: the
    // window is drawn now, so that it never stands empty while the work begins.
    m_window->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return true;
}

void LQtProgressDialog::DestroyProgressWindow() {
    if (!m_window)
        return;
    m_window->Finish();
    m_window = nullptr;
}

void LQtProgressDialog::ShowText(int line, std::string_view text) {
    if (m_window)
        m_window->lines[line]->setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

void LQtProgressDialog::ShowPercent(int percent) {
    if (m_window)
        m_window->bar->setValue(percent);
}

void LQtProgressDialog::ShowError(std::string_view text) {
    QWidget* parent = m_window ? static_cast<QWidget*>(m_window) : m_ownerWidget;
    QMessageBox::warning(parent, "Error", QString::fromUtf8(text.data(), qsizetype(text.size())));
}

void LQtProgressDialog::PumpEvents() {
    QCoreApplication::processEvents();
    LProgressDialog::PumpEvents();
}

} // namespace sonetto
