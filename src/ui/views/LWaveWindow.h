#pragma once
// The small wave view of the record dialog and the player dialogs: one magnitude per column from
// any sound source, drawn symmetrically, with the cursor; a click sets the cursor there and
// reports notify(kWaveSelectionFinal). Its thread fills the columns for the latest view request.

#include <cstdint>
#include <vector>

#include "views/LSEWaveWindow.h"
#include "views/LWaveViewBase.h"

namespace sonetto {

class LWaveWindow : public LWaveViewBase {
    Q_OBJECT
public:
    explicit LWaveWindow(QWidget* parent = nullptr);
    ~LWaveWindow() override;

    void Start(LSoundSource source);
    void Stop();
    void SetCursorRange(int64_t start, int64_t length);
    void SetDataLength(int64_t frames);
    int64_t CursorStart() const { return m_cursorStart; }

    std::vector<uint8_t> Magnitudes() const;

protected:
    void Draw(int64_t start, int64_t length, bool rescale) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    uint8_t m_magnitude[kMaxWaveColumns] = {}; // under the draw lock
    LSoundSource m_source;
    int64_t m_cursorStart = 0;
    int64_t m_cursorLength = 0;
    int64_t m_dataLength = 0;
};

} // namespace sonetto
