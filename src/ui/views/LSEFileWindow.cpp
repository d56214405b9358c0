/*
 * Shows one document through an overview, a main wave view, a ruler, an amplitude scale and a
 * marker strip, and keeps their ranges in step. An edit arrives at Redraw, which compares the
 * document's cut list with the one last drawn and either restarts the views through WavApply or
 * just refreshes the positions. Zoom commands, the wheel and the scroll bar's thumb go through
 * SetViewRange, which limits the range, stores it in the document and lets ApplyZoom pass it to
 * the child widgets. Selections and drags made in the views leave as signals. StopViews has to run
 * before the views are destroyed, and the destructor sees to that.
 */
#include "views/LSEFileWindow.h"

#include <QContextMenuEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "app/LSettingKeys.h"
#include "app/LSettings.h"
#include "controller/LCommandIds.h"
#include "document/LAudioCutTank.h"
#include "document/LSEFile.h"
#include "views/LAmplitudeScale.h"
#include "views/LFileWindowZoom.h"
#include "views/LSEPlainWindow.h"
#include "views/LSEWaveWindow.h"
#include "views/LTimeRuler.h"
#include "windows/LArtwork.h"

namespace sonetto {
namespace {

struct ButtonSpec {
    int id;
    const char* image;
    const char* tooltip;
    bool check;
};

// The position in this table is also the position in m_buttons: index 4 is the vertical zoom
// button and 5 and 6 are the display modes, which CmZoomVertical and EnableWavDisplayOptions
// address by number. Reordering the rows means changing those too.
constexpr ButtonSpec kButtons[7] = {
    {83, "ZoomOutIcon", "Zoom Out", false},
    {84, "ZoomInIcon", "Zoom In", false},
    {85, "ZoomSelectionIcon", "Zoom Selection", false},
    {86, "ZoomFullIcon", "Zoom Full", false},
    {87, "VerticalZoomIcon", "Vertical Zoom", true},
    {88, "DisplayPosNegIcon", "Wave display + up / - down", true},
    {89, "DisplayLeftRightIcon", "Wave display left channel up / right channel down.", true},
};

// Narrows the views' 64-bit frames to the 32 bits the signals carry. Values out of range stop at
// the limits instead of wrapping: -5 gives 0, and 3000000000 gives 2147483647.
int32_t Frame32(int64_t frame) {
    return static_cast<int32_t>(std::clamp<int64_t>(frame, 0, INT32_MAX));
}

} // namespace

// The document is held by reference, so it must outlive this window's use of it. The child widgets
// have this window as their parent, and Qt deletes them with it.
LSEFileWindow::LSEFileWindow(LSEFile& file, QWidget* parent)
    : QWidget(parent), m_file(file), m_overview(new LSEWaveWindow(this)),
      m_main(new LSEWaveWindow(this)), m_markers(new LSEPlainWindow(this)),
      m_ruler(new LTimeRuler(this)), m_scale(new LAmplitudeScale(this)),
      m_scroll(new QScrollBar(Qt::Horizontal, this)) {
    setObjectName("LMC");
    m_overview->setObjectName("id80");
    m_main->setObjectName("id81");
    m_markers->setObjectName("id90");
    m_ruler->setObjectName("TimeRuler");
    m_scale->setObjectName("AmplitudeScale");
    // The saved unit is set before unitChanged is connected, so restoring it cannot write the
    // setting back.
    m_scale->SetDecibels(SettingsRead(keys::Settings::kAmplitudeScaleDecibels));
    connect(m_scale, &LAmplitudeScale::unitChanged, this, [](bool decibels) {
        SettingsWrite(keys::Settings::kAmplitudeScaleDecibels, decibels);
    });
    m_scroll->setObjectName("id82");
    for (int i = 0; i < 7; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString("id%1").arg(kButtons[i].id));
        button->setIcon(LArtwork(kButtons[i].image));
        button->setToolTip(kButtons[i].tooltip);
        button->setCheckable(kButtons[i].check);
        button->setAutoRaise(false);
        // Id 89 is the one left over at the end of the chain; a new row in kButtons needs its own
        // case here, or it would run the left/right display command.
        const int command = kButtons[i].id == 83   ? cmd::kZoomOut
                            : kButtons[i].id == 84 ? cmd::kZoomIn
                            : kButtons[i].id == 85 ? cmd::kZoomToSelection
                            : kButtons[i].id == 86 ? cmd::kZoomFull
                            : kButtons[i].id == 87 ? cmd::kZoomVertical
                            : kButtons[i].id == 88 ? cmd::kDisplayPosNeg
                                                   : cmd::kDisplayLeftRight;
        // The connection is to clicked, not toggled, because setChecked emits only the latter:
        // EnableWavDisplayOptions can then correct the buttons without running a command. A
        // checkable button has already flipped itself when clicked arrives, and the command puts
        // its state right from the document.
        connect(button, &QToolButton::clicked, this, [this, command] {
            RunCommand(command);
            emit displayOptionsChanged();
        });
        m_buttons[i] = button;
    }
    connect(m_overview, &LSEWaveWindow::notify, this,
            [this](int code) { ViewNotice(m_overview, code); });
    connect(m_main, &LSEWaveWindow::notify, this, [this](int code) { ViewNotice(m_main, code); });
    connect(m_markers, &LSEPlainWindow::selectionDragged, this,
            [this](int64_t frame, int64_t fixed) {
                emit selectionMarkerMoved(Frame32(frame), Frame32(fixed));
            });
    connect(m_markers, &LSEPlainWindow::bookmarkClicked, this, &LSEFileWindow::bookmarkClicked);
    // Qt emits actionTriggered after it has moved sliderPosition but before it takes that over as
    // the value. The handler can therefore read where the thumb was dragged and still put the bar
    // back to the real view.
    connect(m_scroll, &QScrollBar::actionTriggered, this, [this](int action) {
        LScrollStep step = LScrollStep::kThumb;
        if (action == QAbstractSlider::SliderSingleStepSub ||
            action == QAbstractSlider::SliderPageStepSub)
            step = LScrollStep::kBack;
        else if (action == QAbstractSlider::SliderSingleStepAdd ||
                 action == QAbstractSlider::SliderPageStepAdd)
            step = LScrollStep::kOn;
        else if (action != QAbstractSlider::SliderMove)
            return;
        // The bar's figures come from the view as it was during the drag, because the thumb
        // position only has meaning against that range. SetViewRange below changes the range and
        // resets the bar, so both are read first.
        const int32_t length = m_file.audio.GetEndSample();
        const LScrollBarView bar = LScrollBarFor({m_file.viewStart, m_file.viewEnd}, length);
        const int thumb = m_scroll->sliderPosition();
        if (step == LScrollStep::kThumb) {
            // The view goes with the thumb; the cursor lands inside it, so it stays put.
            const LViewRange v =
                LViewAtThumb(bar, thumb, {m_file.viewStart, m_file.viewEnd}, length);
            SetViewRange(v.start, v.end);
        }
        // The arrows and the track only report a target for the cursor here; the view range stays
        // as it is.
        emit scrolled(LScrollTarget(step, m_file.cursor, m_file.audio.GetSampleRate(), thumb,
                                    bar.maximum, length));
        // The bar shows the view again, not where the step would have put its thumb.
        ShowViewOnScrollBar();
    });
    // The events of these four children pass through eventFilter first, which handles the wheel
    // and the context menu in one place.
    m_overview->installEventFilter(this);
    m_main->installEventFilter(this);
    m_ruler->installEventFilter(this);
    m_markers->installEventFilter(this);
    resize(600, 300);
}

// QWidget deletes the children after this body has run, so drawing stops while the views still
// exist.
LSEFileWindow::~LSEFileWindow() {
    StopViews();
}

// Clearing m_started makes the next Redraw restart the views even when the audio is the same, and
// keeps a resize from starting them again in the meantime.
void LSEFileWindow::StopViews() {
    m_overview->Stop();
    m_main->Stop();
    m_markers->Stop();
    m_started = false;
}

// Gathers what the wave views need to draw without going back to m_file: rate, channels, segments
// in document order, and two functions that open the audio and find a cut's graph file.
std::shared_ptr<LWaveData> LSEFileWindow::MakeData() const {
    auto copyData = std::make_shared<LWaveData>();
    copyData->sampleRate = m_file.audio.GetSampleRate();
    copyData->channels = m_file.audio.GetChannels();
    for (const LCutSegment& segment : m_file.audio.GetSegments())
        copyData->segments.push_back(
            {segment.GetCut(), segment.length, segment.gain, segment.offset});
    // The views read their own copy of the cut list, which keeps its cuts while they draw.
    auto copy = std::make_shared<LCutListAudio>(m_file.audio);
    // The function holds a share of the copy, so the copy lives as long as the LWaveData that both
    // views are given, whatever edits the document gets meanwhile.
    copyData->openReader = [copy] { return copy->OpenSource(); };
    copyData->graphPath = [](uint16_t cut) { return LAudioCutTank::Global().GetGrfFilePath(cut); };
    return copyData;
}

// Both wave views start on the same data object. The view range is repaired before ShowPositions,
// because that ends in ApplyZoom, which requests the range as it stands.
void LSEFileWindow::WavApply() {
    const auto drawing = MakeData();
    const int32_t length = m_file.audio.GetEndSample();
    const int32_t rate = m_file.audio.GetSampleRate();
    m_overview->SetDataLength(length);
    m_overview->Start(drawing, m_file.displayMode, false);
    // The overview asks for the whole document, and for an empty one a second's worth of frames,
    // so that the length is not zero. It is started with false where the main view gets the
    // vertical zoom.
    m_overview->RequestView(0, length > 0 ? length : rate);
    m_main->SetDataLength(length);
    m_main->Start(drawing, m_file.displayMode, m_file.verticalZoom);
    // An edit may have shortened the document. With 30000 frames left, a view of 10000 to 80000
    // becomes 10000 to 30000, while one of 50000 to 80000 becomes the whole document, as its start
    // falls back to 0.
    if (m_file.viewEnd > length)
        m_file.viewEnd = length;
    if (m_file.viewStart > length)
        m_file.viewStart = 0;
    if (length == 0)
        m_file.viewEnd = rate; // an empty document shows one second
    m_markers->Start(rate);
    // A mono document may still have display mode 1 set; the scale is told of separate channels
    // only when there really are two.
    m_scale->SetDisplay(m_file.verticalZoom,
                        m_file.displayMode == 1 && m_file.audio.GetChannels() == 2);
    // Redraw compares against these values, so they must describe what the views were just started
    // with.
    m_drawnSegments = drawing->segments;
    m_drawnRate = rate;
    m_drawnChannels = m_file.audio.GetChannels();
    m_started = true;
    EnableWavDisplayOptions();
    ShowPositions();
}

// Moving the cursor or the selection leaves the segments equal and takes the cheap path. Display
// mode and vertical zoom are not compared: the commands that change them call WavApply themselves.
void LSEFileWindow::Redraw() {
    std::vector<LWaveSegment> segments;
    for (const LCutSegment& segment : m_file.audio.GetSegments())
        segments.push_back({segment.GetCut(), segment.length, segment.gain, segment.offset});
    // The sizes are compared before std::equal, which reads as many elements from the second list
    // as the first one has and would run past the end of a shorter one.
    const bool same = m_started && m_drawnRate == m_file.audio.GetSampleRate() &&
                      m_drawnChannels == m_file.audio.GetChannels() &&
                      segments.size() == m_drawnSegments.size() &&
                      std::equal(segments.begin(), segments.end(), m_drawnSegments.begin(),
                                 [](const LWaveSegment& a, const LWaveSegment& b) {
                                     return a.cut == b.cut && a.length == b.length &&
                                            a.gain == b.gain && a.offset == b.offset;
                                 });
    if (!same) {
        WavApply();
        return;
    }
    EnableWavDisplayOptions();
    ShowPositions();
}

// Brings the cursor and selection into the views and the strip, then the range through ApplyZoom.
// The cursor is set even in a view that is being dragged; only the selection is held back there.
void LSEFileWindow::ShowPositions() {
    for (LSEWaveWindow* view : {m_overview, m_main}) {
        // A view being dragged keeps its own selection until the button comes up.
        if (!view->IsDragging()) {
            view->SetSelectionStart(m_file.selectionStart);
            view->SetSelectionEnd(m_file.selectionEnd);
        }
        view->SetCursorRange(m_file.cursor, 0);
    }
    m_markers->SetSelection(m_file.selectionStart, m_file.selectionEnd);
    m_markers->SetCursor(m_file.cursor);
    ApplyZoom();
}

// The limited range is written to the document first, since ApplyZoom takes no arguments and reads
// it from there.
void LSEFileWindow::SetViewRange(int64_t start, int64_t end) {
    const LViewRange range = LClampViewRange(start, end, m_file.audio.GetEndSample());
    m_file.viewStart = range.start;
    m_file.viewEnd = range.end;
    ApplyZoom();
}

// The main view, the strip and the ruler get the same start and length, without which a marker
// would not stand under its place in the wave. Nothing is limited here; SetViewRange and WavApply
// do that.
void LSEFileWindow::ApplyZoom() {
    const int64_t length = int64_t(m_file.viewEnd) - m_file.viewStart;
    m_main->RequestView(m_file.viewStart, length);
    m_markers->RequestView(m_file.viewStart, length);
    m_ruler->SetView(m_file.viewStart, length, m_file.audio.GetSampleRate());
    m_overview->SetVisibleRange(m_file.viewStart, m_file.viewEnd);
    ShowViewOnScrollBar();
}

// The cursor is passed along as the place to zoom at; CmZoomOut works from the range and the
// document's length alone.
void LSEFileWindow::CmZoomIn() {
    const LViewRange v =
        LZoomIn({m_file.viewStart, m_file.viewEnd}, m_file.cursor, m_file.audio.GetEndSample());
    SetViewRange(v.start, v.end);
}

void LSEFileWindow::CmZoomOut() {
    const LViewRange v = LZoomOut({m_file.viewStart, m_file.viewEnd}, m_file.audio.GetEndSample());
    SetViewRange(v.start, v.end);
}

void LSEFileWindow::CmZoomToSelection() {
    const LViewRange v = LZoomToSelection({m_file.viewStart, m_file.viewEnd}, m_file.selectionStart,
                                          m_file.selectionEnd, m_file.audio.GetEndSample());
    SetViewRange(v.start, v.end);
}

void LSEFileWindow::CmZoomFull() {
    const LViewRange v = LZoomFull(m_file.audio.GetEndSample());
    SetViewRange(v.start, v.end);
}

// The views take the vertical zoom when they are started, so a change needs WavApply and not just
// ApplyZoom. The visible time range stays.
void LSEFileWindow::CmZoomVertical() {
    m_file.verticalZoom = !m_file.verticalZoom;
    m_buttons[4]->setChecked(m_file.verticalZoom);
    WavApply();
}

// Any mode but 1 becomes 0, which keeps displayMode to the two values the buttons are checked
// against.
void LSEFileWindow::CmSetWavDisplayMode(int mode) {
    m_file.displayMode = mode == 1 ? 1 : 0;
    WavApply();
}

void LSEFileWindow::RunCommand(int id) {
    switch (id) {
    case cmd::kZoomIn:
        CmZoomIn();
        break;
    case cmd::kZoomOut:
        CmZoomOut();
        break;
    case cmd::kZoomToSelection:
        CmZoomToSelection();
        break;
    case cmd::kZoomFull:
        CmZoomFull();
        break;
    case cmd::kZoomVertical:
        CmZoomVertical();
        break;
    case cmd::kDisplayPosNeg:
    case cmd::kDisplayLeftRight:
        // The subtraction relies on the two ids being consecutive: 5007 gives mode 0 and 5008
        // gives mode 1. Without two channels the mode stays, and the buttons are set back to match
        // it.
        if (m_file.audio.GetChannels() == 2)
            CmSetWavDisplayMode(id - cmd::kDisplayPosNeg); // 0 + / -, 1 L / R
        else
            EnableWavDisplayOptions();
        break;
    default:
        break;
    }
}

void LSEFileWindow::EnableWavDisplayOptions() {
    const bool stereo = m_file.audio.GetChannels() == 2;
    m_buttons[5]->setEnabled(stereo);
    m_buttons[6]->setEnabled(stereo);
    m_buttons[5]->setChecked(m_file.displayMode == 0);
    m_buttons[6]->setChecked(m_file.displayMode == 1);
    m_buttons[4]->setChecked(m_file.verticalZoom);
}

// QAbstractSlider limits a value to its current range, so the range is set before the value. The
// blocker keeps these changes from going out as signals; the bar repaints all the same.
void LSEFileWindow::ShowViewOnScrollBar() {
    const LScrollBarView bar =
        LScrollBarFor({m_file.viewStart, m_file.viewEnd}, m_file.audio.GetEndSample());
    const QSignalBlocker block(m_scroll);
    m_scroll->setRange(0, bar.maximum);
    m_scroll->setPageStep(bar.pageStep);
    // A tenth of a page, but at least 1: a page of 5 would otherwise give a step of 0.
    m_scroll->setSingleStep(std::max(1, bar.pageStep / 10));
    m_scroll->setValue(bar.value);
}

void LSEFileWindow::Wheel(const QWheelEvent& event, int x) {
    const QPoint delta = event.angleDelta();
    // One notch is 120; Shift+wheel may arrive as the sideways wheel.
    const double notches = (delta.y() != 0 ? delta.y() : delta.x()) / 120.0;
    // Without a turn of the wheel the view stays and displayOptionsChanged is not sent.
    if (notches == 0)
        return;
    const LViewRange view{m_file.viewStart, m_file.viewEnd};
    const int32_t length = m_file.audio.GetEndSample();
    LViewRange v;
    if (event.modifiers() & Qt::ControlModifier) {
        // The main view has a one-pixel frame on each side. At a width of 802 there are 800
        // columns, so x = 401 gives a share of 0.5, and in a view of frames 0 to 80000 the anchor
        // is frame 40000. The lower limit of 1 avoids dividing by zero in a very narrow window.
        const int columns = std::max(1, m_main->width() - 2);
        const double at = std::clamp((x - 1) / double(columns), 0.0, 1.0);
        const int64_t anchor =
            view.start + std::llround(at * double(int64_t(view.end) - view.start));
        // Each notch up halves the range and each notch down doubles it; half a notch from a finer
        // wheel gives a factor of about 0.71.
        v = LZoomAround(view, anchor, at, std::pow(0.5, notches), length);
    } else {
        // Wheel down (or right) goes on in time, an eighth of the view a notch.
        const double step = double(int64_t(view.end) - view.start) / 8.0;
        // Qt counts wheel down as negative, hence the minus sign: one notch down in a view of
        // 80000 frames moves it on by 10000.
        v = LScrollView(view, -std::llround(notches * step), length);
    }
    SetViewRange(v.start, v.end);
    emit displayOptionsChanged();
}

void LSEFileWindow::ViewNotice(LSEWaveWindow* view, int code) {
    switch (code) {
    case kWaveSelectionFinal:
        // The ends are passed on in the view's own order, with its cursor; the changing notice
        // below sorts them first, since a drag may run to the left.
        emit selectionFinal(Frame32(view->SelectionStart()), Frame32(view->SelectionEnd()),
                            Frame32(view->CursorStart()));
        break;
    case kWaveSelectionChanging: {
        const int64_t a = view->SelectionStart(), b = view->SelectionEnd();
        emit selectionChanging(Frame32(std::min(a, b)), Frame32(std::max(a, b)));
        break;
    }
    case kWaveDragRight:
    case kWaveDragRightBack:
    case kWaveDragLeft:
    case kWaveDragLeftBack:
        // The overview already shows the whole document, so there is nothing to scan on to there.
        if (view == m_main)
            emit dragScan(code);
        break;
    default:
        break;
    }
}

bool LSEFileWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel &&
        (watched == m_main || watched == m_ruler || watched == m_markers)) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // The position is turned into the main view's coordinates. The ruler and the strip start
        // at the same x as the main view, so the pointer means the same frame over all three.
        const QPoint at = static_cast<QWidget*>(watched)->mapTo(this, wheel->position().toPoint());
        Wheel(*wheel, at.x() - m_main->x());
        return true;
    }
    if (event->type() == QEvent::ContextMenu && (watched == m_overview || watched == m_main)) {
        emit contextMenuRequested(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The layout comes first, so that the views restart at their new sizes. Before the first WavApply
// there is nothing to restart.
void LSEFileWindow::resizeEvent(QResizeEvent*) {
    Layout();
    if (m_started)
        WavApply();
}

void LSEFileWindow::Layout() {
    const int w = width(), h = height();
    const int barWidth = static_cast<int>(0.6 * w);
    m_scroll->setGeometry(0, h - 26, barWidth, 25);
    const int buttonWidth = std::max(1, (w - barWidth - 2) / 7);
    for (int i = 0; i < 7; ++i)
        m_buttons[i]->setGeometry(barWidth + 1 + i * (buttonWidth + 1), h - 26, buttonWidth, 25);
    // The ruler, the main view and the marker strip start right of the amplitude scale, so that
    // they share one mapping.
    const int scale = std::min(m_scale->PreferredWidth(), w / 4);
    m_markers->setGeometry(scale, h - 36, w - scale, 10);
    // The strip's top is at h - 36, and the heights below add up to reach it. At a height of 300,
    // views is 265 and the overview gets 31 pixels; the ruler and the main view share the rest
    // down to y = 264.
    const int views = std::max(0, h - 35);
    const int overview = static_cast<int>(0.12 * views);
    const int ruler = m_ruler->sizeHint().height();
    m_overview->setGeometry(0, 0, w, overview);
    m_ruler->setGeometry(scale, overview, w - scale, ruler);
    // In a very low window the main view shrinks to zero height instead of a negative one.
    const int main = std::max(0, views - overview - ruler - 1);
    m_main->setGeometry(scale, overview + ruler, w - scale, main);
    m_scale->setGeometry(0, overview + ruler, scale, main);
}

} // namespace sonetto
