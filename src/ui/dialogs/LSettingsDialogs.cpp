/*
 * Builds the tabbed settings sheet and the smaller dialogs that pick a key combination and the
 * commands of a macro. The General and Audio pages keep edits in their controls: each builder
 * returns a function that writes them into its form, and the sheet calls both on OK before CmOk()
 * decides. The Keys page and the "Select Keys/Macros" dialog instead call their forms at each
 * click and then refill their lists. The forms are held by reference and must outlive the dialogs.
 * The Run functions show a dialog modally and report whether it was accepted.
 */
#include "dialogs/LSettingsDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string_view>

#include "controller/LKeysPage.h"
#include "controller/LMacroCommands.h"
#include "controller/LSettingsSheet.h"
#include "views/LDBEdit.h"
#include "windows/LHelp.h"
#include "windows/LKeyCodes.h"

namespace sonetto {
namespace {

// A string_view need not end in a zero byte, so the length is passed along with the pointer.
QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A button of a dialog's own; Enter goes to the dialog's OK even while it has the focus.
QPushButton* Button(QWidget* parent, const QString& text, const char* id) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(id);
    button->setAutoDefault(false);
    return button;
}

// OK, Cancel and, with a page of the manual, Help.
QDialogButtonBox* OkCancel(QDialog* dialog, std::function<const char*()> helpPage = {}) {
    auto flags = QDialogButtonBox::Ok | QDialogButtonBox::Cancel;
    // An empty std::function tests false and leaves out the Help button. Otherwise it is called at
    // the click, not here, so the page can depend on what the dialog shows at that moment.
    if (helpPage)
        flags |= QDialogButtonBox::Help;
    auto* buttons = new QDialogButtonBox(flags, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    if (helpPage)
        QObject::connect(buttons, &QDialogButtonBox::helpRequested, dialog,
                         [helpPage] { LOpenHelp(helpPage()); });
    return buttons;
}

// The selected rows of a list, in row order.
std::vector<size_t> SelectedRows(const QAbstractItemView* list) {
    // selectedRows() follows the order of selection, so picking rows 4, 1 and 2 needs the sort to
    // give 1, 2, 4. It lists only rows selected across all columns. The lists here are filled in
    // the order of their data and not sorted, so a row number is also the position of the entry
    // behind it.
    std::vector<size_t> rows;
    for (const QModelIndex& index : list->selectionModel()->selectedRows())
        rows.push_back(size_t(index.row()));
    std::sort(rows.begin(), rows.end());
    return rows;
}

// --- the pages -----------------------------------------------------------------------------

// "General": returns the function that puts the controls into the form.
std::function<void()> BuildGeneralPage(QWidget* page, LGeneralPage& form) {
    auto* prompt = new QRadioButton(Q(LGeneralPage::kPromptText), page);
    prompt->setObjectName("id101");
    auto* useDefault = new QRadioButton(Q(LGeneralPage::kUseDefaultText), page);
    useDefault->setObjectName("id102");
    (form.promptSampleAndChannels ? prompt : useDefault)->setChecked(true);
    QPushButton* setDefaults = Button(page, Q(LGeneralPage::kSetDefaultsText), "id103");
    // This acts on the form at the click and does not wait for the sheet's OK.
    QObject::connect(setDefaults, &QPushButton::clicked, page, [&form] { form.CmSetDefaults(); });

    auto* types = new QGroupBox("File Types", page);
    auto* extensions = new QListWidget(types);
    extensions->setObjectName("id104");
    // Row i stands for kExtensions[i] and form.ticked[i]. The returned function relies on the same
    // order, so the list must not be sorted.
    for (size_t i = 0; i < LGeneralPage::kExtensions.size(); ++i) {
        auto* item = new QListWidgetItem(Q(LGeneralPage::kExtensions[i]), extensions);
        // Leaving out the selectable and editable flags lets an item be ticked but neither
        // selected nor renamed.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(form.ticked[i] ? Qt::Checked : Qt::Unchecked);
    }
    auto* context = new QCheckBox(Q(LGeneralPage::kContextMenuText), page);
    context->setObjectName("id105");
    context->setChecked(form.addToContextMenu);
    // Without the desktop's associations these show what is stored and cannot be changed.
    extensions->setEnabled(form.AssociationsAvailable());
    context->setEnabled(form.AssociationsAvailable());

    auto* typesLayout = new QVBoxLayout(types);
    typesLayout->addWidget(extensions);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(prompt);
    layout->addWidget(useDefault);
    layout->addWidget(setDefaults, 0, Qt::AlignLeft);
    layout->addWidget(types, 1);
    layout->addWidget(context);
    // The sheet calls setFocus() on the page itself, and the proxy passes the focus on to this
    // control.
    page->setFocusProxy(prompt);
    // The function holds pointers to the controls and a reference to the form, so it may run only
    // while both exist. Disabled controls still report their state, so without the associations
    // the shown values are written back as they were.
    return [&form, prompt, extensions, context] {
        form.promptSampleAndChannels = prompt->isChecked();
        for (int i = 0; i < extensions->count(); ++i)
            form.ticked[size_t(i)] = extensions->item(i)->checkState() == Qt::Checked;
        form.addToContextMenu = context->isChecked();
    };
}

// "Audio Processing": returns the function that puts the controls into the form.
std::function<void()> BuildAudioPage(QWidget* page, LAudioProcessPage& form) {
    auto* device = new QComboBox(page);
    device->setObjectName("id101");
    for (const std::string& text : form.devices)
        device->addItem(QString::fromStdString(text));
    device->setCurrentIndex(form.soundOutDevice);
    auto* threshold = new LDBEdit(page);
    threshold->setObjectName("id102");
    threshold->SetRange(LAudioProcessPage::kThresholdMinimum, LAudioProcessPage::kThresholdMaximum);
    threshold->SetValue(form.autoTrimThreshold);
    auto* folder = new QLineEdit(QString::fromStdString(form.workingFolder), page);
    folder->setObjectName("id103");
    QPushButton* browse = Button(page, "...", "id104");
    QObject::connect(browse, &QPushButton::clicked, page, [page, folder] {
        // Cancelling the folder dialog returns an empty string, and then the typed folder stays.
        const QString chosen =
            QFileDialog::getExistingDirectory(page, "Locate folder:", folder->text());
        if (!chosen.isEmpty())
            folder->setText(chosen);
    });
    // Ties a checkbox label to the form's member through a pointer to member, so that filling and
    // storing can share one table.
    struct Flag {
        bool LAudioProcessPage::*member;
        const char* text;
    };
    // The table is static because the returned function still reads it after this builder has
    // ended. A new option needs just one more row here; putting it last keeps the object names of
    // the others.
    static constexpr Flag kFlags[] = {
        {&LAudioProcessPage::playWhenOpen, "Play file automatically when opened"},
        {&LAudioProcessPage::autoPlaybackAfterEffects,
         "Automatic playback after any edit or effect"},
        {&LAudioProcessPage::playBookMark, "Play file automatically after go to bookmark"},
        {&LAudioProcessPage::playRegion, "Play file automatically after select region"},
        {&LAudioProcessPage::reduceVolWhenRewind,
         "Reduce volume by -8db with rewind and fast-forward"},
    };
    std::vector<QCheckBox*> boxes;
    auto* layout = new QFormLayout(page);
    layout->addRow("Sound Play Device:", device);
    layout->addRow("AutoTrim Threshold", threshold);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder, 1);
    folderRow->addWidget(browse);
    layout->addRow("Audio Working Folder", folderRow);
    for (size_t i = 0; i < std::size(kFlags); ++i) {
        auto* box = new QCheckBox(kFlags[i].text, page);
        // The names continue after the controls above: the first box is id105 and the fifth, with
        // i = 4, is id109.
        box->setObjectName(QString("id%1").arg(105 + i));
        box->setChecked(form.*kFlags[i].member);
        layout->addRow(box);
        boxes.push_back(box);
    }
    page->setFocusProxy(device);
    // `boxes` is copied into the function, but it holds only pointers; the page owns the boxes.
    // Box i belongs to kFlags[i].
    return [&form, device, threshold, folder, boxes] {
        // The index is -1 when no device is listed or selected, and is stored as 0 then.
        form.soundOutDevice = std::max(0, device->currentIndex());
        form.autoTrimThreshold = threshold->Value();
        form.workingFolder = folder->text().toStdString();
        for (size_t i = 0; i < boxes.size(); ++i)
            form.*kFlags[i].member = boxes[i]->isChecked();
    };
}

// "Keys": the list acts on the main window's macros at once, so there is nothing to put back.
void BuildKeysPage(QWidget* page, LKeysPage& form) {
    auto* group = new QGroupBox("User Assigned Keys / Macros", page);
    auto* list = new QTreeWidget(group);
    list->setObjectName("id101");
    list->setHeaderLabels({"Keys", "Macros"});
    list->setRootIsDecorated(false);
    // Selecting whole rows matters for SelectedRows, which would miss a row with only one of its
    // two cells selected.
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->header()->setStretchLastSection(true);
    list->setColumnWidth(0, 50);
    list->setColumnWidth(1, 400);
    QPushButton* add = Button(group, "Add", "id102");
    QPushButton* remove = Button(group, "Remove", "id103");
    QPushButton* change = Button(group, "Change", "id104");

    // Rebuilds the rows from the form. Nothing is selected after that, so "Remove" and "Change"
    // are switched off until a new selection; on the first filling no selection signal has come
    // that could do it. The slots below keep copies of this lambda, which hold just pointers and
    // the form's reference.
    const auto initList = [&form, list, remove, change] {
        list->clear();
        for (const LKeysRow& row : form.Rows())
            new QTreeWidgetItem(
                list, {QString::fromStdString(row.keys), QString::fromStdString(row.macros)});
        remove->setEnabled(false);
        change->setEnabled(false);
    };
    QObject::connect(list, &QTreeWidget::itemSelectionChanged, page, [list, remove, change] {
        const bool selected = !list->selectedItems().isEmpty();
        remove->setEnabled(selected);
        change->setEnabled(selected);
    });
    // When nothing was added the list is left alone, which keeps the user's selection.
    QObject::connect(add, &QPushButton::clicked, page, [&form, initList] {
        if (form.CmAddKeysMacros())
            initList();
    });
    // The selection has to be read before the refill, which clears it and may shift the row
    // numbers.
    QObject::connect(remove, &QPushButton::clicked, page, [&form, list, initList] {
        form.CmRemoveKeysMacros(SelectedRows(list));
        initList();
    });
    // Cancel in "Select Keys/Macros" keeps what its buttons did, so the rows are shown again
    // either way.
    QObject::connect(change, &QPushButton::clicked, page, [&form, list, initList] {
        form.CmChangeKeysMacros(SelectedRows(list));
        initList();
    });
    initList();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addWidget(change);
    buttons->addStretch(1);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(list);
    groupLayout->addLayout(buttons);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    // The list takes the focus whenever the page is shown, so that Tab reaches "Add" next.
    page->setFocusProxy(list);
}

} // namespace

// --- Press Key ---------------------------------------------------------------------------------

LKeyChangeDlg::LKeyChangeDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("LKEYCHANGEDLG");
    setWindowTitle("Press Key");
    auto* text = new QLabel("Press key or key combination.", this);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("id2");
    // The dialog itself has the focus, so that every key comes to it.
    cancel->setFocusPolicy(Qt::NoFocus);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(cancel, 0, Qt::AlignRight);
}

// The focus is set after the base class has handled the event, so that the dialog rather than a
// child receives the first key press.
void LKeyChangeDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    setFocus();
}

// Keys are caught here rather than in keyPressEvent because QWidget::event would first use Tab to
// move the focus. Accepting ShortcutOverride makes Qt deliver the key as a normal KeyPress, which
// then reaches the code below. Events of other types go to QDialog.
bool LKeyChangeDlg::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Every key is the dialog's: no shortcut of another window may take it.
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::event(event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const uint32_t code = LKeyDownCode(*key);
    // PressKeyStep sorts the key: an ignored one is swallowed and the dialog keeps waiting, a
    // passed-on one gets QDialog's usual handling, and a chosen one ends the dialog. It is told
    // about auto-repeat so that it can tell a held key from a fresh press.
    switch (PressKeyStep(code, key->isAutoRepeat())) {
    case LPressKeyStep::kIgnore:
        return true;
    case LPressKeyStep::kPassOn:
        return QDialog::event(event);
    case LPressKeyStep::kChosen:
        // The code is stored before accept(), since RunKeyChangeDialog reads it through Key() once
        // exec() returns.
        m_key = code;
        accept();
        return true;
    }
    return QDialog::event(event);
}

// Gives the code of the chosen key, or no value when the dialog was closed without one.
std::optional<uint32_t> RunKeyChangeDialog(QWidget* owner) {
    LKeyChangeDlg dialog(owner);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Key();
}

// --- Select Keys/Macros ------------------------------------------------------------------------

SelectKeysMacroDlg::SelectKeysMacroDlg(QWidget* parent, LSelectKeysMacroForm& form)
    : QDialog(parent), m_form(form) {
    setObjectName("SelectKeysMacroDlg");
    setWindowTitle("Select Keys/Macros");
    auto* keyGroup = new QGroupBox("Key Combination", this);
    m_key = new QLineEdit(keyGroup);
    m_key->setObjectName("id101");
    // The field only displays the combination; it changes through the "Change" button.
    m_key->setReadOnly(true);
    QPushButton* change = Button(keyGroup, "Change", "id102");
    auto* macroGroup = new QGroupBox("Macros", this);
    m_list = new QListWidget(macroGroup);
    m_list->setObjectName("id103");
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QPushButton* add = Button(macroGroup, "Add", "id104");
    m_remove = Button(macroGroup, "Remove", "id105");

    connect(change, &QPushButton::clicked, this, [this] {
        // The text is read back from the form afterwards, so the field shows what the form holds
        // whatever came of the key dialog.
        m_form.CmChangeKey();
        m_key->setText(QString::fromStdString(m_form.KeyText()));
    });
    connect(add, &QPushButton::clicked, this, [this] {
        m_form.CmAddCommand();
        InitMacroList();
    });
    connect(m_remove, &QPushButton::clicked, this, [this] {
        // The selected rows are positions in CommandTexts(), so they are collected before
        // InitMacroList() renumbers the list.
        m_form.CmRemoveCommand(SelectedRows(m_list));
        InitMacroList();
    });
    connect(m_list, &QListWidget::itemSelectionChanged, this,
            [this] { m_remove->setEnabled(!m_list->selectedItems().isEmpty()); });

    auto* keyLayout = new QHBoxLayout(keyGroup);
    keyLayout->addWidget(m_key, 1);
    keyLayout->addWidget(change);
    auto* macroButtons = new QVBoxLayout;
    macroButtons->addWidget(add);
    macroButtons->addWidget(m_remove);
    macroButtons->addStretch(1);
    auto* macroLayout = new QHBoxLayout(macroGroup);
    macroLayout->addWidget(m_list, 1);
    macroLayout->addLayout(macroButtons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(keyGroup);
    layout->addWidget(macroGroup, 1);
    layout->addWidget(OkCancel(this, [] { return "settings.html#keys"; }));

    // The first filling comes after the controls exist, as InitMacroList() uses both m_list and
    // m_remove.
    m_key->setText(QString::fromStdString(m_form.KeyText()));
    InitMacroList();
    // A new macro has no commands yet: adding them is the next step.
    add->setFocus();
}

// Refills the list in the order of the form's commands, which keeps row numbers usable as command
// positions. The selection is lost, so "Remove" goes off until a row is picked again.
void SelectKeysMacroDlg::InitMacroList() {
    m_list->clear();
    for (const std::string& text : m_form.CommandTexts())
        m_list->addItem(QString::fromStdString(text));
    m_remove->setEnabled(false);
}

// --- Add Command -------------------------------------------------------------------------------

AddKeysCommandDlg::AddKeysCommandDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("AddKeysCommandDlg");
    setWindowTitle("Add Command");
    auto* text = new QLabel("Select command(s) to add to the Macro.", this);
    m_list = new QListWidget(this);
    m_list->setObjectName("id101");
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setMinimumWidth(300);
    // Row i is entry i of AllMacroCommands(), and the numbers from Rows() are to be read against
    // that table.
    for (const LMacroCommand& command : AllMacroCommands())
        m_list->addItem(Q(command.name));
    // The keyboard starts on the first row, none selected yet.
    m_list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    // The first click of a double click selects the row, so Rows() already contains it when the
    // dialog closes.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_list, 1);
    layout->addWidget(OkCancel(this));
    m_list->setFocus();
}

// Empty when OK is pressed with nothing selected; RunSettingsDialog still returns true in that
// case.
std::vector<size_t> AddKeysCommandDlg::Rows() const {
    return SelectedRows(m_list);
}

// The dialog edits *values.form directly, so there is nothing to copy back and the result only
// tells OK from Cancel. values.form must not be null.
bool RunSettingsDialog(QWidget* owner, LSelectKeysMacroValues& values) {
    SelectKeysMacroDlg dialog(owner, *values.form);
    return dialog.exec() == QDialog::Accepted;
}

// Cancel leaves values.rows as it was; OK replaces it, possibly with an empty list.
bool RunSettingsDialog(QWidget* owner, LAddKeysCommandValues& values) {
    AddKeysCommandDlg dialog(owner);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    values.rows = dialog.Rows();
    return true;
}

// --- the sheet ---------------------------------------------------------------------------------

LSettingsSheetDlg::LSettingsSheetDlg(QWidget* parent, LSettingsSheet& sheet)
    : QDialog(parent), m_sheet(sheet) {
    setObjectName("SettingsSheet");
    setWindowTitle("Settings");
    m_tabs = new QTabWidget(this);
    // The pages start without a parent; addTab() below hands them to the tab widget, which then
    // deletes them.
    auto* general = new QWidget;
    general->setObjectName("GeneralPage");
    m_storeGeneral = BuildGeneralPage(general, sheet.generalPage);
    auto* audio = new QWidget;
    audio->setObjectName("AudioProcessPage");
    m_storeAudio = BuildAudioPage(audio, sheet.audioPage);
    auto* keys = new QWidget;
    keys->setObjectName("KeysPage");
    BuildKeysPage(keys, sheet.keysPage);
    // The order of the tabs is relied on elsewhere: the help pages below are indexed by it, and
    // accept() uses RefusedPage() as a tab index.
    m_tabs->addTab(general, "General");
    m_tabs->addTab(audio, "Audio Processing");
    m_tabs->addTab(keys, "Keys");
    // Each page gives the focus to its first control when shown. The sheet itself takes the keys
    // that change pages, so that they work whichever control has the focus (a list or a combo box
    // would otherwise take Ctrl+Tab as typing).
    connect(m_tabs, &QTabWidget::currentChanged, this,
            [this](int index) { m_tabs->widget(index)->setFocus(); });
    const auto pageKeys = [this](std::initializer_list<QKeySequence> sequences, int step) {
        for (const QKeySequence& sequence : sequences)
            connect(new QShortcut(sequence, this), &QShortcut::activated, this, [this, step] {
                // Adding count() keeps the left side from going negative, as % in C++ would then
                // give a negative result. With three tabs, a step of -1 from tab 0 gives (0 - 1 +
                // 3) % 3 = 2, and a step of 1 from tab 2 gives 6 % 3 = 0.
                m_tabs->setCurrentIndex((m_tabs->currentIndex() + step + m_tabs->count()) %
                                        m_tabs->count());
            });
    };
    pageKeys({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, 1);
    // Qt reports Shift+Tab as Key_Backtab, so the backward sequence names that key together with
    // Shift.
    pageKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
              QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
             -1);
    // The slot for page changes was connected after the tabs were added, so it did not see the
    // first page become current; its focus is set here.
    general->setFocus();
    setMinimumWidth(560);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(OkCancel(this, [this] {
        static constexpr const char* kPages[] = {"settings.html#general", "settings.html#audio",
                                                 "settings.html#keys"};
        // The clamp turns the -1 of an empty tab widget into 0 and keeps the index inside kPages.
        // A fourth tab would need both the array and the upper limit extended.
        return kPages[std::clamp(m_tabs->currentIndex(), 0, 2)];
    }));
}

// The controls have to be written into the forms before CmOk(), which works on the sheet and not
// on the controls. The Keys page has no store function because its form is already up to date.
// When CmOk() returns false the sheet stays open, with the forms already holding the entered
// values.
void LSettingsSheetDlg::accept() {
    m_storeGeneral();
    m_storeAudio();
    if (m_sheet.CmOk()) {
        QDialog::accept();
        return;
    }
    // Switching to another tab also moves the focus there through currentChanged; if the refused
    // page is already shown, no signal comes and the focus stays where it was.
    m_tabs->setCurrentIndex(m_sheet.RefusedPage());
}

// The sheet is edited in place through the pointer, which must not be null, so only the OK or
// Cancel result is returned.
bool RunSettingsDialog(QWidget* owner, LSettingsValues& values) {
    LSettingsSheetDlg dialog(owner, *values.sheet);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace sonetto
