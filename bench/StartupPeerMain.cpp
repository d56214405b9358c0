// The floor of the startup benchmark: a Qt Widgets program that shows an empty main window and
// ends once it has been exposed.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

namespace {

class ExposeProbe : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            if (auto* window = qobject_cast<QWindow*>(watched); window && window->isExposed())
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ExposeProbe probe;
    app.installEventFilter(&probe);
    QMainWindow window;
    window.resize(740, 627);
    window.show();
    return app.exec();
}
