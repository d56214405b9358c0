#pragma once
// The transport buttons every playing window shows (the main window and the player dialogs):
// their ids, images and tooltips, and how a button is made. Play and Scrub show the transport's
// state as their check, which only the owner sets: a click reports and leaves the check as it
// was; Stop shows it by its image only (pressed-looking while stopped would read as an alarm).
// Rewind and Forward are hold buttons: one notice when pressed (16) and one when let go (17); the
// others report a click (0).

#include <functional>

class QToolButton;
class QWidget;

namespace sonetto {

// Notification codes of the buttons.
inline constexpr int kNotifyClicked = 0;
inline constexpr int kNotifyHoldDown = 16;
inline constexpr int kNotifyHoldUp = 17;

struct LTransportButton {
    int id;
    const char* image;
    const char* tooltip;
    bool check; // shows the transport state
};

inline constexpr LTransportButton kTransportButtons[] = {
    {111, "PlayBitmap", "Play (F9)", true},       {112, "ScrubBitmap", "Scrub (Space)", true},
    {113, "StopBitmap", "Stop (Esc)", false},     {114, "StartBitmap", "Go to Start (Home)", false},
    {115, "RewindBitmap", "Rewind (<-)", false},  {116, "ForwardBitmap", "Forward (->)", false},
    {117, "EndBitmap", "Go to End (End)", false},
};
inline constexpr LTransportButton kRecordButton = {118, "RecordBitmap", "Record (F8)", false};

// A button named "id<N>" that reports (id, code) to `notify`; it never takes the focus, so keys
// stay with the window.
QToolButton* LMakeTransportButton(QWidget* parent, const LTransportButton& spec,
                                  std::function<void(int id, int code)> notify);

} // namespace sonetto
