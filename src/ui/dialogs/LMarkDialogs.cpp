/*
 * Runs the modal dialogs for names, audio tags, bookmarks and regions. Each RunMarkDialog overload
 * loads its controls from the values record, blocks in exec() and copies them back after OK;
 * otherwise it returns false. Widgets are created without a parent: adding them to a layout
 * installed on the dialog makes the dialog their owner, so one left out of the layout would have
 * none. The assemble dialog edits a copy of the chosen list and plays it through a local preview
 * player.
 */
#include "dialogs/LMarkDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "formats/LGenreNames.h"
#include "projects/LMarks.h"
#include "views/LPreviewSoundPlayer.h"

namespace sonetto {

namespace {

constexpr int kMaxTagChars = 259;

// The box comes back without a parent and has to be added to the dialog's layout, through which
// the dialog then owns it.
QDialogButtonBox* OkCancel(QDialog& dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

// A longer value is cut on loading: of 300 characters the first 259 are shown, and those are what
// OK stores.
QLineEdit* TagEdit(const std::string& value, const char* id) {
    auto* edit = new QLineEdit(QString::fromStdString(value).left(kMaxTagChars));
    edit->setMaxLength(kMaxTagChars);
    edit->setObjectName(id);
    return edit;
}

// Dialog 33 "Assemble Option".
bool RunAssembleOption(QWidget* owner, bool& autoGap, int32_t& gap) {
    QDialog dialog(owner);
    dialog.setWindowTitle("Assemble Option");
    auto* check = new QCheckBox("Insert silence between regions (ms)");
    check->setObjectName("id101");
    check->setChecked(autoGap);
    auto* time = new QLineEdit(QString::number(gap));
    time->setObjectName("id102");
    time->setValidator(new QIntValidator(0, 3600000, time));
    auto* layout = new QVBoxLayout(&dialog);
    auto* row = new QHBoxLayout;
    row->addWidget(check);
    row->addWidget(time);
    layout->addLayout(row);
    layout->addWidget(OkCancel(dialog));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    autoGap = check->isChecked();
    // An empty box holds no number, and toInt() then gives 0, a gap of no length.
    gap = time->text().toInt();
    return true;
}

} // namespace

// A negative index means no match; row 0 then keeps the genre box from having no selection. So -1
// gives 0, and 17 stays 17.
int GenreRowFor(const std::string& genre) {
    const int index = LGenreIndexOf(genre);
    return index < 0 ? 0 : index;
}

bool RunMarkDialog(QWidget* owner, LTextEditValues& values) {
    QDialog dialog(owner);
    dialog.setObjectName("LTextEditDlg");
    dialog.setWindowTitle("Sonetto");
    auto* edit = new QLineEdit(QString::fromStdString(values.text));
    edit->setObjectName("id101");
    edit->setMaxLength(259);
    // Comes after setMaxLength, which clears a selection when it has to shorten the text. With
    // everything selected, typing replaces the whole name.
    edit->selectAll();
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QString::fromStdString(values.prompt)));
    layout->addWidget(edit);
    layout->addWidget(OkCancel(dialog));
    dialog.resize(360, dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    values.text = edit->text().toStdString();
    return true;
}

bool RunMarkDialog(QWidget* owner, LAudioTagValues& values) {
    using T = LAudioTagData;
    QDialog dialog(owner);
    dialog.setObjectName("LAudioTagDataEditor");
    dialog.setWindowTitle("Edit Audio Tags");
    const LAudioTagData& tags = values.tags;
    auto* title = TagEdit(tags.GetTag(T::kTitle), "id101");
    auto* artist = TagEdit(tags.GetTag(T::kArtist), "id102");
    auto* album = TagEdit(tags.GetTag(T::kAlbum), "id103");
    auto* genre = new QComboBox;
    genre->setObjectName("id104");
    for (const std::string_view name : LGenreNames())
        genre->addItem(QString::fromUtf8(name.data(), qsizetype(name.size())));
    genre->setCurrentIndex(GenreRowFor(tags.GetTag(T::kGenre)));
    auto* track = TagEdit(tags.GetTag(T::kTrackNumber), "id105");
    auto* date = TagEdit(tags.GetTag(T::kDate), "id106");
    auto* comment = TagEdit(tags.GetTag(T::kComment), "id107");
    auto* form = new QFormLayout;
    form->addRow("Title", title);
    form->addRow("Artist", artist);
    form->addRow("Album", album);
    form->addRow("Genre", genre);
    form->addRow("Track Number", track);
    form->addRow("Copyright", date);
    form->addRow("Comment", comment);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(OkCancel(dialog));
    dialog.resize(420, dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const auto text = [](QLineEdit* edit) { return edit->text().left(kMaxTagChars).toStdString(); };
    // All seven tags are written, the untouched ones too, and an emptied box is passed on as an
    // empty string.
    values.tags.SetTag(T::kTitle, text(title));
    values.tags.SetTag(T::kArtist, text(artist));
    values.tags.SetTag(T::kAlbum, text(album));
    values.tags.SetTag(T::kGenre, genre->currentText().toStdString());
    values.tags.SetTag(T::kTrackNumber, text(track));
    values.tags.SetTag(T::kDate, text(date));
    values.tags.SetTag(T::kComment, text(comment));
    return true;
}

bool RunMarkDialog(QWidget* owner, LSelectToBookmarkValues& values) {
    QDialog dialog(owner);
    dialog.setWindowTitle("Select to Bookmark");
    auto* list = new QListWidget;
    list->setObjectName("id101");
    for (const std::string& name : values.names)
        list->addItem(QString::fromStdString(name));
    list->setCurrentRow(values.index);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(OkCancel(dialog));
    // OK without a current row, as in an empty list, counts as Cancel, so index is written with a
    // valid row or not at all.
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0)
        return false;
    values.index = list->currentRow();
    return true;
}

bool RunMarkDialog(QWidget* owner, LExportRegionsValues& values) {
    QDialog dialog(owner);
    dialog.setWindowTitle("Export Region(s)");
    auto* folder = new QLineEdit(QString::fromStdString(values.folder));
    folder->setObjectName("id101");
    auto* browse = new QPushButton("...");
    browse->setObjectName("id102");
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&dialog, folder] {
        const QString chosen =
            QFileDialog::getExistingDirectory(&dialog, "Locate Output Folder", folder->text());
        // getExistingDirectory returns an empty string when the user cancels; the folder typed so
        // far then stays.
        if (!chosen.isEmpty())
            folder->setText(chosen);
    });
    auto* format = new QComboBox;
    format->setObjectName("id103");
    // Drops the first character, so an entry ".wav" shows as "wav"; each entry needs at least one
    // character for size() - 1 to hold. The rows keep the order of the array, because the format
    // is handed back as a row number.
    for (const std::string_view extension : LRegionExportExtensions())
        format->addItem(QString::fromUtf8(extension.data() + 1, qsizetype(extension.size() - 1)));
    format->setCurrentIndex(values.format);
    auto* settings = new QPushButton("Format Settings");
    settings->setObjectName("id104");
    // Passes the format shown now, which may differ from values.format until OK. Without a
    // callback the button does nothing.
    QObject::connect(settings, &QPushButton::clicked, &dialog, [&values, format] {
        if (values.formatSettings)
            values.formatSettings(format->currentIndex());
    });
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder);
    folderRow->addWidget(browse);
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(format);
    formatRow->addWidget(settings);
    auto* form = new QFormLayout;
    form->addRow("Export Folder", folderRow);
    form->addRow("Export Format", formatRow);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(OkCancel(dialog));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    values.folder = folder->text().toStdString();
    values.format = format->currentIndex();
    return true;
}

bool RunMarkDialog(QWidget* owner, LAssembleRegionsValues& values) {
    QDialog dialog(owner);
    dialog.setWindowTitle("Assemble Region(s)");
    auto* regions = new QListWidget;
    regions->setObjectName("id101");
    for (const std::string& name : values.names)
        regions->addItem(QString::fromStdString(name));
    auto* chosen = new QListWidget;
    chosen->setObjectName("id102");
    // Holds indices into values.names in playing order, and a region may appear more than once.
    // With names A, B and C, adding rows 2, 0 and 2 gives {2, 0, 2}, shown as C, A, C; removing
    // row 1 then leaves {2, 2}. The copy reaches values.chosen on OK.
    std::vector<size_t> order = values.chosen;
    // Rebuilds the right-hand list from order after each change, which leaves one place that
    // decides what is shown. An index beyond names gets no row.
    const auto fillChosen = [&] {
        chosen->clear();
        for (size_t index : order)
            if (index < values.names.size())
                chosen->addItem(QString::fromStdString(values.names[index]));
    };
    fillChosen();
    auto* add = new QPushButton("Add");
    auto* remove = new QPushButton("Remove");
    auto* play = new QPushButton("Play");
    auto* stop = new QPushButton("Stop");
    auto* options = new QPushButton("Options");
    LPreviewSoundPlayer player;
    QObject::connect(add, &QPushButton::clicked, &dialog, [&] {
        if (regions->currentRow() >= 0) {
            order.push_back(size_t(regions->currentRow()));
            fillChosen();
        }
    });
    QObject::connect(remove, &QPushButton::clicked, &dialog, [&] {
        // A row of this list is taken as a position in order; the two match while every index in
        // order is below names.size(), as each then has its row.
        const int row = chosen->currentRow();
        if (row >= 0 && size_t(row) < order.size()) {
            order.erase(order.begin() + row);
            fillChosen();
        }
    });
    // Plays the working order, so the user hears the arrangement before accepting it. An empty
    // order or a record without openPreview plays nothing.
    QObject::connect(play, &QPushButton::clicked, &dialog, [&] {
        if (values.openPreview && !order.empty())
            player.Play(values.openPreview(order));
    });
    QObject::connect(stop, &QPushButton::clicked, &dialog, [&] { player.Stop(); });
    QObject::connect(options, &QPushButton::clicked, &dialog,
                     [&] { RunAssembleOption(&dialog, values.autoGap, values.gapMilliseconds); });
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {add, remove, play, stop, options})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* lists = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel("Region List"));
    left->addWidget(regions);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel("Assembling Region List"));
    right->addWidget(chosen);
    lists->addLayout(left);
    lists->addLayout(buttons);
    lists->addLayout(right);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(lists);
    layout->addWidget(OkCancel(dialog));
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Stops the preview before the result is looked at, so it ends on Cancel as well as on OK.
    player.Stop();
    if (!accepted)
        return false;
    values.chosen = order;
    return true;
}

} // namespace sonetto
