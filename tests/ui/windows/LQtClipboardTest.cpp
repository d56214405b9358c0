#include "windows/LQtClipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "ui/LUiTestApp.h"

namespace sonetto {
namespace {

TEST(QtClipboard, WaveIsRenderedOnlyWhenAskedFor) {
    test::UiApp();
    int renders = 0;
    std::vector<uint8_t> internal = {'R', 'I', 'F', 'F', 1, 2, 3};
    LQtClipboard clipboard([&] {
        ++renders;
        return internal;
    });
    clipboard.AnnounceWave();
    EXPECT_EQ(renders, 0);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("audio/wav"));
    internal.push_back(4); // what is rendered is the clipboard as it is when asked
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(clipboard.GetWave(bytes));
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(bytes, internal);

    // Wave data another program put there under an older name.
    auto* other = new QMimeData;
    other->setData("audio/x-wav", QByteArray("RIFFxyz"));
    QGuiApplication::clipboard()->setMimeData(other);
    ASSERT_TRUE(clipboard.GetWave(bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "RIFFxyz");

    QGuiApplication::clipboard()->setText("not audio");
    EXPECT_FALSE(clipboard.GetWave(bytes));
}

} // namespace
} // namespace sonetto
