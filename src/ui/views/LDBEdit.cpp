/*
 * Keeps one decibel value that can be set by program, by dragging on a bar or by typing, and
 * paints it as a slider. Mouse input goes through ValueAt and SetByUser into SetValue, which
 * rewrites the text; typed input goes through Typed, which changes the value but leaves the text
 * alone. Both user paths end in changed(), while a call of SetValue from outside stays silent.
 * PositionOf and ValueAt convert between value and pixel and share BarRect, so painting and hit
 * testing agree.
 */
#include "views/LDBEdit.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace sonetto {
namespace {

constexpr int kEditWidth = 32;
constexpr int kKnobWidth = 7;

const QColor kLowFill(153, 204, 102), kLowFrame(102, 153, 51);
const QColor kHighFill(192, 0, 85), kHighFrame(135, 10, 22);
const QColor kRest(167, 174, 166), kDisabled(128, 128, 128);

} // namespace

LDBEdit::LDBEdit(QWidget* parent, bool readOnly) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    if (!readOnly) {
        m_edit = new QLineEdit(this);
        m_edit->setObjectName("id100");
        m_edit->setAlignment(Qt::AlignRight);
        m_edit->setFrame(false);
        // Six characters hold the longest text that Text() makes, such as "-126dB".
        m_edit->setMaxLength(6);
        m_edit->setCursor(Qt::IBeamCursor);
        // textEdited fires for the user's edits but not for setText, so ShowText cannot come back
        // here as typed input.
        connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& text) { Typed(text); });
        // Replaces what was typed by the value really held: with a maximum of 12, a typed "99"
        // becomes "12dB".
        connect(m_edit, &QLineEdit::editingFinished, this,
                [this] { m_edit->setText(Text(m_value)); });
    }
    setMinimumHeight(18);
    // Over the bar the pointer shows that it can be dragged sideways.
    setCursor(Qt::SizeHorCursor);
    ShowText();
}

QString LDBEdit::Text(int db) {
    return db <= kDBOff ? QString("--dB") : QString("%1dB").arg(db);
}

void LDBEdit::SetValue(int db) {
    db = std::clamp(db, kDBOff, 127);
    if (db == m_value)
        return;
    m_value = db;
    ShowText();
    update();
}

void LDBEdit::SetRange(int minimum, int maximum) {
    // An empty or reversed range is ignored, which keeps the divisor in PositionOf above zero and
    // the bounds of each std::clamp in order.
    if (minimum >= maximum)
        return;
    m_min = minimum;
    m_max = maximum;
    update();
}

void LDBEdit::SetByUser(int db) {
    if (db == m_value)
        return;
    SetValue(db);
    emit changed(m_value);
}

void LDBEdit::Typed(const QString& text) {
    // Only a whole number counts; partial input ("-", "") waits for more.
    QString digits = text.trimmed();
    if (digits.endsWith("dB", Qt::CaseInsensitive))
        digits.chop(2);
    bool ok = false;
    const int typed = digits.toInt(&ok);
    if (!ok)
        return;
    const int db = std::clamp(typed, m_min, m_max);
    if (db == m_value)
        return;
    // Set directly and not through SetValue, whose ShowText could rewrite the field under the
    // user's cursor when the number was clamped.
    m_value = db;
    update();
    emit changed(m_value);
}

void LDBEdit::ShowText() {
    // While the user types, a field that already reads the value is left alone.
    if (!m_edit)
        return;
    QString typed = m_edit->text().trimmed();
    if (typed.endsWith("dB", Qt::CaseInsensitive))
        typed.chop(2);
    bool ok = false;
    const int shown = typed.toInt(&ok);
    // Without focus the text is always normalised. With focus, "5" stays as typed if the value is
    // 5, but "--dB" is no number and is replaced.
    if (!m_edit->hasFocus() || !ok || shown != m_value)
        m_edit->setText(Text(m_value));
}

QRect LDBEdit::BarRect() const {
    const int left = m_edit ? kEditWidth + 2 : 0;
    return QRect(left, 0, std::max(1, width() - left), height());
}

int LDBEdit::PositionOf(int db) const {
    const QRect bar = BarRect();
    const int clamped = std::clamp(db, m_min, m_max);
    // With the default range and a bar 126 pixels wide from x = 34, 0 dB gives 34 + 36 * 125 / 48
    // = 127.
    return bar.left() + (clamped - m_min) * (bar.width() - 1) / (m_max - m_min);
}

int LDBEdit::ValueAt(int x) const {
    const QRect bar = BarRect();
    if (bar.width() <= 1)
        return m_min;
    const int offset = std::clamp(x - bar.left(), 0, bar.width() - 1);
    // Nearest step, so the ends of the bar give the minimum and the maximum exactly.
    const int span = m_max - m_min;
    // Adding half the divisor rounds the division. In the same bar x = 127 gives (93 * 48 + 62) /
    // 125 = 36 steps above -36, so 0 dB again.
    return m_min + (offset * span + (bar.width() - 1) / 2) / (bar.width() - 1);
}

void LDBEdit::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool enabled = isEnabled();
    const QRect bar = BarRect().adjusted(0, 1, 0, -1);
    painter.fillRect(bar, enabled ? kRest : kDisabled);
    if (m_value > kDBOff && m_value >= m_min) {
        const int zero = PositionOf(std::min(0, m_max));
        // Above 0 dB the low colour stops at the zero mark and the high colour goes on from there;
        // otherwise the low colour ends at the value.
        const int low = m_value > 0 ? zero : PositionOf(m_value);
        const QRect lowRect(QPoint(bar.left(), bar.top()), QPoint(low, bar.bottom()));
        painter.fillRect(lowRect, enabled ? kLowFill : kDisabled);
        painter.setPen(enabled ? kLowFrame : kDisabled);
        painter.drawRect(lowRect.adjusted(0, 0, -1, -1));
        if (m_value > 0) {
            const QRect highRect(QPoint(zero, bar.top()),
                                 QPoint(PositionOf(m_value), bar.bottom()));
            painter.fillRect(highRect, enabled ? kHighFill : kDisabled);
            painter.setPen(enabled ? kHighFrame : kDisabled);
            painter.drawRect(highRect.adjusted(0, 0, -1, -1));
        }
    }
    // A knob at the value, so that the control reads as a slider to drag rather than a meter.
    const int at = PositionOf(m_value > kDBOff ? m_value : m_min);
    // Centred on the value but held inside the bar, so at either end the knob is flush with the
    // edge and not cut off.
    const QRect knob(std::clamp(at - kKnobWidth / 2, bar.left(), bar.right() - kKnobWidth + 1),
                     bar.top() - 1, kKnobWidth, bar.height() + 2);
    painter.fillRect(knob, palette().button());
    painter.setPen(palette().shadow().color());
    painter.drawRect(knob.adjusted(0, 0, -1, -1));
    painter.setPen(palette().light().color());
    painter.drawLine(knob.left() + 1, knob.top() + 1, knob.left() + 1, knob.bottom() - 1);
}

void LDBEdit::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && BarRect().contains(event->position().toPoint()))
        SetByUser(ValueAt(event->position().toPoint().x()));
}

void LDBEdit::mouseMoveEvent(QMouseEvent* event) {
    // Not tested against the bar: a drag past an end continues, and ValueAt holds it at the
    // minimum or maximum.
    if (event->buttons() & Qt::LeftButton)
        SetByUser(ValueAt(event->position().toPoint().x()));
}

void LDBEdit::resizeEvent(QResizeEvent*) {
    if (m_edit)
        m_edit->setGeometry(1, 1, kEditWidth, std::max(1, height() - 2));
}

void LDBEdit::changeEvent(QEvent* event) {
    // paintEvent picks its colours by isEnabled().
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace sonetto
