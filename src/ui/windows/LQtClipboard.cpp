/*
 * Puts wave data on the desktop clipboard as a promise and reads wave data back from it.
 * AnnounceWave hands Qt a mime object that holds only the render callback and a weak reference to
 * its maker's flag. The callback runs in retrieveData, once per request. GetWave takes own and
 * foreign data alike, so reading back an own announcement renders it too.
 */
#include "windows/LQtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace sonetto {
namespace {

const QStringList kReadTypes = {"audio/wav", "audio/x-wav", "audio/wave", "audio/vnd.wave"};

// Wave data that is made only when asked for.
class RenderedWave final : public QMimeData {
public:
    RenderedWave(std::function<std::vector<uint8_t>()> render, std::weak_ptr<bool> alive)
        : m_render(std::move(render)), m_alive(std::move(alive)) {}

    QStringList formats() const override { return {LQtClipboard::kMimeType}; }
    bool hasFormat(const QString& type) const override { return type == LQtClipboard::kMimeType; }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override {
        if (type != LQtClipboard::kMimeType || m_alive.expired() || !m_render)
            return {};
        const std::vector<uint8_t> bytes = m_render();
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    }

private:
    std::function<std::vector<uint8_t>()> m_render;
    std::weak_ptr<bool> m_alive;
};

} // namespace

LQtClipboard::LQtClipboard(std::function<std::vector<uint8_t>()> render)
    : m_render(std::move(render)), m_alive(std::make_shared<bool>(true)) {}

LQtClipboard::~LQtClipboard() = default;

void LQtClipboard::AnnounceWave() {
    // The clipboard takes ownership of the mime object, so it is not deleted here.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(new RenderedWave(m_render, m_alive));
}

bool LQtClipboard::GetWave(std::vector<uint8_t>& bytes) const {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data)
        return false;
    for (const QString& type : kReadTypes) {
        if (!data->hasFormat(type))
            continue;
        const QByteArray wave = data->data(type);
        // A type can be listed and still give nothing, as when render returns no bytes; the next
        // name is tried, and the caller's vector stays untouched until data is found.
        if (wave.isEmpty())
            continue;
        bytes.assign(wave.begin(), wave.end());
        return true;
    }
    return false;
}

} // namespace sonetto
