/*
 * Supplies the program's pictures from SVG files built into the Qt resources. LArtwork translates
 * a window's name for an image into a file name through a fixed table, and ResourcePath turns that
 * into a resource path; the application icon and the splash picture use fixed files instead.
 */
#include "windows/LArtwork.h"

#include <QSvgRenderer>

#include <QPainter>
#include <utility>

#include "base/LTrace.h"

namespace sonetto {
namespace {

// Names as the windows know them, and the file in the artwork resources.
constexpr std::pair<std::string_view, const char*> kArtwork[] = {
    {"PlayBitmap", "play"},
    {"PlayActiveBitmap", "play-active"},
    {"ScrubBitmap", "scrub"},
    {"StopBitmap", "stop"},
    {"StopActiveBitmap", "stop-active"},
    {"StartBitmap", "start"},
    {"RewindBitmap", "rewind"},
    {"ForwardBitmap", "forward"},
    {"EndBitmap", "end"},
    {"RecordBitmap", "record"},
    {"RetakeBitmap", "retake"},
    // toolbar: the program's own New File image and its versions of the standard images
    {"NewFileBitmap", "new-file"},
    {"FileOpen", "open"},
    {"FileSave", "save"},
    {"Undo", "undo"},
    {"Cut", "cut"},
    {"Copy", "copy"},
    {"Paste", "paste"},
    {"Delete", "delete"},
    // file window buttons
    {"ZoomOutIcon", "zoom-out"},
    {"ZoomInIcon", "zoom-in"},
    {"ZoomSelectionIcon", "zoom-selection"},
    {"ZoomFullIcon", "zoom-full"},
    {"VerticalZoomIcon", "zoom-vertical"},
    {"DisplayPosNegIcon", "display-posneg"},
    {"DisplayLeftRightIcon", "display-lr"},
    // the analysis views' buttons
    {"FFTVerticalZoomInIcon", "fft-vzoom-in"},
    {"FFTVerticalZoomOutIcon", "fft-vzoom-out"},
    {"FFTHorizontalZoomInIcon", "fft-hzoom-in"},
    {"FFTHorizontalZoomOutIcon", "fft-hzoom-out"},
    {"FFTZoomDefaultIcon", "fft-zoom-default"},
    {"TFFTReselectIcon", "tfft-reselect"},
    {"TFFTZoomInIcon", "tfft-zoom-in"},
    {"TFFTZoomOutIcon", "tfft-zoom-out"},
    {"TFFTGridIcon", "tfft-grid"},
};

// "play" becomes ":/icons/play.svg"; the leading colon makes Qt look in the compiled-in resources,
// not on disk.
QString ResourcePath(const char* file) {
    return QString(":/icons/%1.svg").arg(file);
}

} // namespace

QIcon LAppIcon() {
    // Built on the first call and shared by later ones.
    static const QIcon icon(ResourcePath("sonetto"));
    return icon;
}

// Names must match exactly, including case. An unknown name is traced and gives a null icon, so
// the caller still gets a usable object, just without a picture.
QIcon LArtwork(std::string_view name) {
    for (const auto& [known, file] : kArtwork)
        if (known == name)
            return QIcon(ResourcePath(file));
    // A string_view need not end in a zero byte, so its length is passed along.
    LTRACE("LArtwork unknown image %.*s", static_cast<int>(name.size()), name.data());
    return {};
}

QPixmap LSplashBitmap() {
    QSvgRenderer renderer(ResourcePath("splash"));
    QPixmap pixmap(renderer.defaultSize());
    // A new pixmap has undefined contents; the fill puts black behind any transparent parts of the
    // drawing.
    pixmap.fill(Qt::black);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

} // namespace sonetto
