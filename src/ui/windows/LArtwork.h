#pragma once
// The program's own artwork, drawn as SVG and built into the program: the application icon, the
// splash picture, and the images of the transport, toolbar and file-window buttons by the names
// the windows use for them ("PlayBitmap", "StopActiveBitmap", "ZoomInIcon", ...).

#include <string_view>

#include <QIcon>
#include <QPixmap>

namespace sonetto {

// The icon of every window of the program (icon resource 1).
QIcon LAppIcon();

// An image by its name; an unknown name gives an empty icon (and a trace line).
QIcon LArtwork(std::string_view name);

// The splash window's picture (bitmap resource 1) at its natural size.
QPixmap LSplashBitmap();

} // namespace sonetto
