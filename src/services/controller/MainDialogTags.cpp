// MainDialog: Edit ID3 Tags. The tags are read from the current file on disk and written back
// into it; the document's audio is not saved for it.
#include "controller/MainDialog.h"
#include "formats/LAudioTagData.h"

namespace sonetto {

void MainDialog::CmEditTags() {
    const LSEFile* file = m_active;
    if (!file || file->path.empty())
        return;
    if (!LAudioTagData::HasTags(file->path)) {
        m_ui.ShowMessage("Only wav and mp3 files can have tags edited.", "", LMessageIcon::Error,
                         LMessageButtons::Ok);
        return;
    }
    const std::string path = file->path;
    LAudioTagValues values;
    values.tags.ReadTags(path);
    LDialogValues dialog = values;
    if (!m_ui.RunDialog(dialog))
        return;
    if (!std::get<LAudioTagValues>(dialog).tags.WriteTags(path))
        m_ui.ShowMessage("The tags could not be written to \"" + path +
                             "\". The file may be missing, read-only or damaged.",
                         "", LMessageIcon::Error, LMessageButtons::Ok);
}

} // namespace sonetto
