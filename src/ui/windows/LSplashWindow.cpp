/*
 * Paints a fixed-size greeting window and lets it end itself. The constructor takes the picture
 * and sizes the window from it, and paintEvent places the text from the same picture height. The
 * timer and a left click both lead to close(), which also deletes the window.
 */
#include "windows/LSplashWindow.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "windows/LArtwork.h"

namespace sonetto {

LSplashWindow::LSplashWindow(QWidget* owner, int closeAfterMs)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_bitmap(LSplashBitmap()) {
    setObjectName("LSplashWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(m_bitmap.width() + 4, m_bitmap.height() + 88);
    // Comes after setFixedSize because rect().center() needs the final size. Without an owner
    // screen the primary one serves, and with no screen at all the window is not moved.
    if (QScreen* screen =
            owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::close);
    m_timer.start(closeAfterMs);
}

QString LSplashWindow::VersionText() {
    return QString("Version %1").arg(SONETTO_VERSION_TEXT);
}

void LSplashWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    // A thin frame, as the dialog frame of a popup.
    painter.setPen(palette().dark().color());
    // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle, hence the
    // -1.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.drawPixmap(2, 2, m_bitmap);
    QFont font = this->font();
    font.setPixelSize(16);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(palette().windowText().color());
    const int top = m_bitmap.height() + 12;
    painter.drawText(QRect(8, top, width() - 16, 28), Qt::AlignLeft | Qt::AlignVCenter, "Sonetto");
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(QRect(8, top + 32, width() - 16, 28), Qt::AlignLeft | Qt::AlignVCenter,
                     VersionText());
}

void LSplashWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        close();
}

} // namespace sonetto
