#pragma once
// The splash window: a small frameless popup over the main window, centred on the screen, 4
// pixels wider and 88 pixels taller than the splash picture. It shows the picture at its top left
// and the product name (bold) and version below it, both 16 pixels high. It closes after 1.5
// seconds (a greeting, not a wait) or at the first left click on it.

#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace sonetto {

class LSplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit LSplashWindow(QWidget* owner, int closeAfterMs = 1500);

    static QString VersionText();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPixmap m_bitmap;
    QTimer m_timer;
};

} // namespace sonetto
