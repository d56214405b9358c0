/*
 * Draws the spectrum curves and their grid and reports mouse positions. The setters only store
 * levels, zoom, scroll or caption and request a repaint; paintEvent then builds the whole picture
 * in m_canvas and copies the exposed part to the screen. m_graph supplies the conversions between
 * pixels, frequencies and levels, and depends on the client size that resizeEvent gives it. The
 * caption text comes from outside, through SetCaption.
 */
#include "views/LFrequencyWindow.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

#include "views/LPixelLines.h"

namespace sonetto {

namespace {

constexpr QRgb kBackground = 0xFF404040; // the dark grey stock brush
constexpr QRgb kDisabled = 0xFF808080;   // the grey one
constexpr QRgb kHundredHertz = 0xFF696969;
constexpr QRgb kSixDecibels = 0xFF708090;
constexpr QRgb kThousandHertz = 0xFFBABABA;
constexpr QRgb kChannelColours[2] = {0xFF00C0FF, 0xFFFF4040};

} // namespace

LFrequencyWindow::LFrequencyWindow(QWidget* parent) : QWidget(parent) {
    setObjectName("id101");
    // Moves are reported without a button held, which the hover caption needs.
    setMouseTracking(true);
    // Qt need not clear the background first, since paintEvent covers every exposed pixel from the
    // canvas.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_levels.levels.fill(LSpectrumLevels::kFloor);
}

void LFrequencyWindow::SetLevels(const LSpectrumLevels& levels) {
    m_levels = levels;
    update();
}

void LFrequencyWindow::SetZoom(int horizontal, int vertical) {
    m_graph.SetZoom(horizontal, vertical);
    update();
}

void LFrequencyWindow::SetScroll(int horizontal, int vertical) {
    m_graph.SetScroll(horizontal, vertical);
    update();
}

QRect LFrequencyWindow::CaptionStrip() const {
    // Must cover the place where paintEvent draws the caption: the text ends 20 pixels before the
    // right edge, which leaves 100 pixels of the strip for it.
    return QRect(width() - 120, 2, 120, 14);
}

void LFrequencyWindow::SetCaption(const QString& caption) {
    if (caption == m_caption)
        return;
    m_caption = caption;
    update(CaptionStrip());
}

void LFrequencyWindow::resizeEvent(QResizeEvent*) {
    m_graph.SetClientSize(width(), height());
}

void LFrequencyWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit mouseMoved(at.x(), m_graph.HoverValue(at.y()));
}

void LFrequencyWindow::paintEvent(QPaintEvent* event) {
    if (m_canvas.size() != size())
        m_canvas = QImage(size(), QImage::Format_RGB32);
    if (m_canvas.isNull())
        return;
    const int w = m_graph.GetWidth();
    const int h = m_graph.GetHeight();
    // Only a graph disabled itself is grey: the main window is disabled while a progress window
    // runs, and the graph keeps showing what it shows meanwhile.
    const bool disabled = testAttribute(Qt::WA_ForceDisabled);
    m_canvas.fill(disabled ? kDisabled : kBackground);
    // Holds a raw pointer into the canvas, so it is made after the canvas has its final size and
    // has been filled.
    const LPixelLines lines(m_canvas, m_canvas.rect());
    if (!disabled) {
        const int32_t rate = m_levels.sampleRate;
        const auto frequencyLines = [&](int step, QRgb colour) {
            // Stops below half the sample rate; at a rate of 0 the loop draws nothing.
            for (int64_t f = step; f < rate / 2; f += step)
                if (const auto x = m_graph.PixelOfFrequency(f, rate))
                    lines.Vertical(*x, 0, h - 1, colour);
        };
        frequencyLines(100, kHundredHertz);
        for (int32_t db = 6; db <= 126; db += 6) {
            const int64_t y = m_graph.HeightOf(-db);
            // Tested in 64 bits before the cast to int, as zoom and scroll can put a line outside
            // the graph.
            if (y >= 0 && y < h)
                lines.Horizontal(int(y), 0, w - 1, kSixDecibels);
        }
        // Every multiple of 1000 Hz is also one of 100 Hz, so the brighter lines come second to
        // stay on top.
        frequencyLines(1000, kThousandHertz);

        // The curves, each a line through every pixel column, down to the bottom edge where its
        // own level is at the floor. Between two columns the line changes column half way.
        std::vector<int32_t> bins(static_cast<size_t>(w));
        for (int x = 0; x < w; ++x)
            bins[static_cast<size_t>(x)] = m_graph.BinAt(x);
        std::vector<int> rows(static_cast<size_t>(w));
        for (int channel = 0; channel < (m_levels.twoChannels ? 2 : 1); ++channel) {
            // Rows far outside are pulled to just beyond the edges: this keeps the sums below
            // small, and LPixelLines clips the rest.
            for (int x = 0; x < w; ++x)
                rows[static_cast<size_t>(x)] = int(std::clamp<int64_t>(
                    m_graph.CurveRow(m_levels.Level(channel, bins[static_cast<size_t>(x)])), -2,
                    int64_t{h} + 2));
            for (int x = 0; x < w; ++x) {
                const int y = rows[static_cast<size_t>(x)];
                // For rows 10, 20 and 40 the middle column is drawn from 15 to 30, and the next
                // one starts at 30, so the steep curve has no gaps.
                const int before = x > 0 ? (rows[static_cast<size_t>(x - 1)] + y) / 2 : y;
                const int after = x + 1 < w ? (rows[static_cast<size_t>(x + 1)] + y) / 2 : y;
                lines.Vertical(x, std::min({y, before, after}), std::max({y, before, after}),
                               kChannelColours[channel]);
            }
        }
        // The inner block ends this painter before the canvas is written again and copied.
        if (!m_caption.isEmpty()) {
            QPainter canvas(&m_canvas);
            canvas.setPen(Qt::white);
            const QRect box(0, 2, width() - 20, 14);
            canvas.drawText(box, Qt::AlignRight | Qt::AlignTop, m_caption);
        }
    }
    // Drawn last, also on a disabled graph, so that grid and curves do not cover the border.
    lines.Frame(w, h);
    QPainter painter(this);
    painter.drawImage(event->rect().topLeft(), m_canvas, event->rect());
}

} // namespace sonetto
