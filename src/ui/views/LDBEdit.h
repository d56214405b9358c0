#pragma once
// A decibel slider with a typed read-out, for volumes and thresholds: a number field at the left
// (id100, absent in a read-only control) and a bar over the rest of the width from the minimum
// (left edge) to the maximum (right edge), with a knob at the value so that it reads as a slider.
// The value is a signed byte in dB; -127 (or less) means "off" and reads "--dB". Clicking or
// dragging on the bar and typing a number set the value; every change the user makes is reported
// with changed() (the EN_CHANGE of the control).

#include <cstdint>

#include <QWidget>

class QLineEdit;

namespace sonetto {

inline constexpr int kDBOff = -127;

class LDBEdit : public QWidget {
    Q_OBJECT
public:
    explicit LDBEdit(QWidget* parent = nullptr, bool readOnly = false);

    int Value() const { return m_value; }
    // Sets the value as it is (kept within -127 ... 127), without a changed() report.
    void SetValue(int db);
    int Maximum() const { return m_max; }
    int Minimum() const { return m_min; }
    // Changes the range (default +12 ... -36); the value is not moved.
    void SetRange(int minimum, int maximum);

    // "--dB" for -127 and below, else "%ddB".
    static QString Text(int db);

    // The bar's rectangle and the value for a pointer position on it (tests, painting).
    QRect BarRect() const;
    int ValueAt(int x) const;
    int PositionOf(int db) const;

    QSize sizeHint() const override { return {160, 22}; }

signals:
    void changed(int db);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SetByUser(int db);
    void Typed(const QString& text);
    void ShowText();

    QLineEdit* m_edit = nullptr;
    int m_value = 0;
    int m_min = -36;
    int m_max = 12;
};

} // namespace sonetto
