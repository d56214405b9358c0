/*
 * Puts the plug-in forms on screen: a form holds the data and decides, and a dialog shows it and
 * passes the user's choices back. Two dialogs choose a plug-in from a list, two edit values in
 * rows, and two can give a plug-in a native window to draw in. For such a window the order is
 * fixed: create it, open the editor with its id, call idle from a timer, then stop the timer and
 * close the editor before the dialog goes. Each dialog keeps a reference to its form, which must
 * outlive it. The RunPluginDialog overloads pick the dialog by the type of the values.
 */
#include "dialogs/LPluginDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include "dialogs/LDialogButtons.h"
#include "dialogs/LMarkDialogs.h"
#include "plugins/LPluginForms.h"

namespace sonetto {

namespace {

// Takes the length from the view, so the text need not end in a zero.
QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The pause between two idle calls to an open editor: 50 ms makes about 20 calls a second.
constexpr int kIdleMilliseconds = 50;

QLabel* NotesLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName("notes");
    label->setWordWrap(true);
    return label;
}

// One note to a line. No notes give an empty text, and the dialogs then hide the label.
QString NotesText(const std::vector<std::string>& notes) {
    QStringList lines;
    for (const std::string& note : notes)
        lines << Q(note);
    return lines.join('\n');
}

// A native window for a plug-in's editor, inside the dialog.
QWidget* EditorContainer(QDialog* dialog, QWindow*& window) {
    window = new QWindow;
    // Creates the native window at once, so that its id can be handed to the plug-in before the
    // dialog is shown.
    window->create();
    // The container takes ownership of the window, so the pointer given back is valid only as long
    // as the container lives.
    QWidget* container = QWidget::createWindowContainer(window, dialog);
    container->setObjectName("editor");
    container->setMinimumSize(64, 64);
    return container;
}

} // namespace

// Every choice goes to the form at once, and the list is filled from the form again after the
// folder changes.
LSEVSTPluginDlg::LSEVSTPluginDlg(QWidget* parent, LVSTPluginForm& form)
    : QDialog(parent), m_form(form) {
    setObjectName("LSEVSTPluginDlg");
    setWindowTitle("VST Plugin");
    m_folder = new QLineEdit(Q(form.Folder()), this);
    m_folder->setObjectName("id103");
    auto* browse = new QPushButton("...", this);
    browse->setObjectName("id104");
    // An auto-default button could be pressed by Enter in the folder field, in place of the
    // dialog's own default button.
    browse->setAutoDefault(false);
    m_list = new QComboBox(this);
    m_list->setObjectName("id101");
    m_settings = new QPushButton("Settings", this);
    m_settings->setObjectName("id102");
    m_settings->setAutoDefault(false);
    m_notes = NotesLabel(this);

    // This signal also comes when the field merely loses the focus, so the list is built again
    // only for a folder that differs from the form's.
    connect(m_folder, &QLineEdit::editingFinished, this, [this] {
        if (m_folder->text().toStdString() != m_form.Folder()) {
            m_form.SetFolder(m_folder->text().toStdString());
            ShowList();
        }
    });
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString folder =
            QFileDialog::getExistingDirectory(this, "Locate folder:", m_folder->text());
        if (folder.isEmpty())
            return;
        // Setting the text does not raise editingFinished, so the form is told and the list filled
        // here as well. A cancelled folder dialog has returned before this with an empty name.
        m_folder->setText(folder);
        m_form.SetFolder(folder.toStdString());
        ShowList();
    });
    connect(m_list, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_form.Select(index);
        m_settings->setEnabled(m_form.CanConfigure());
    });
    connect(m_settings, &QPushButton::clicked, this, [this] { m_form.Settings(); });

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(browse);
    auto* pluginRow = new QHBoxLayout;
    pluginRow->addWidget(m_list, 1);
    pluginRow->addWidget(m_settings);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("DLLs Folder", this));
    layout->addLayout(folderRow);
    layout->addWidget(new QLabel("VST Plugin", this));
    layout->addLayout(pluginRow);
    layout->addWidget(m_notes);
    layout->addWidget(MakeDialogButtons(this, "effects.html#plug-ins"));
    resize(480, sizeHint().height());
    ShowList();
}

void LSEVSTPluginDlg::ShowList() {
    // Clearing and filling change the current index, and the handler would pass those passing
    // values to Select. The form's own selection would be lost before it is read below. With the
    // signals blocked, the Settings button has to be updated by hand.
    const QSignalBlocker block(m_list);
    m_list->clear();
    for (const LVSTPluginForm::Entry& entry : m_form.Entries())
        m_list->addItem(Q(entry.name), Q(entry.path));
    m_list->setCurrentIndex(m_form.Selected());
    m_settings->setEnabled(m_form.CanConfigure());
    m_notes->setText(NotesText(m_form.Notes()));
    m_notes->setVisible(!m_form.Notes().empty());
}

// Selects once more what the list shows, then asks the form. When Ok() refuses, the dialog stays
// open for another choice.
void LSEVSTPluginDlg::accept() {
    m_form.Select(m_list->currentIndex());
    if (m_form.Ok())
        QDialog::accept();
}

// Shows one of two layouts: the plug-in's own editor in a native window, or a list of parameters
// with their values as text.
LVSTEditor::LVSTEditor(QWidget* parent, LVSTEditorForm& form) : QDialog(parent), m_form(form) {
    setObjectName("LVSTEDITOR");
    setWindowTitle("VST Configuration");
    auto* layout = new QVBoxLayout(this);
    auto* buttons = MakeDialogButtons(this, "effects.html#plug-ins", false);
    if (form.HasEditor()) {
        // The plug-in draws its own editor into a window of ours; the dialog ends through its
        // close box, and the editor is closed before that window goes.
        QWidget* container = EditorContainer(this, m_window);
        int width = 0, height = 0;
        // The size is asked only after the editor has opened. If opening fails or a side is not
        // positive, the container keeps its minimum size and stays resizable.
        if (form.OpenEditor(static_cast<uintptr_t>(m_window->winId()))) {
            form.EditorSize(width, height);
            if (width > 0 && height > 0)
                container->setFixedSize(width, height);
        }
        layout->addWidget(container, 1);
        buttons->setEnabled(false);
        // Made only in this branch, which is why done() tests for it. The editor gets its idle
        // time from this timer for as long as the dialog is open.
        m_idle = new QTimer(this);
        connect(m_idle, &QTimer::timeout, this, [this] { m_form.IdleEditor(); });
        m_idle->start(kIdleMilliseconds);
    } else {
        m_parameters = new QTreeWidget(this);
        m_parameters->setObjectName("id101");
        m_parameters->setRootIsDecorated(false);
        m_parameters->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_parameters->setHeaderLabels({"Parameter Name", "Value"});
        // The items follow the order of Rows(), so an item's place in the list is its row in the
        // form. Sorting the list would break this.
        for (const LVSTEditorForm::Row& row : form.Rows())
            m_parameters->addTopLevelItem(
                new QTreeWidgetItem({Q(row.name), Q(LVSTEditorForm::ValueText(row.value))}));
        m_parameters->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        connect(m_parameters, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
            const auto row = size_t(m_parameters->indexOfTopLevelItem(item));
            LTextEditValues edit{"Please input the new value", item->text(1).toStdString()};
            if (!RunMarkDialog(this, edit))
                return;
            m_form.SetRowText(row, edit.text);
            // Read back from the form instead of showing the typed text, so the list shows the
            // value the form holds now.
            item->setText(1, Q(LVSTEditorForm::ValueText(m_form.Rows()[row].value)));
        });
        layout->addWidget(m_parameters, 1);
        resize(420, 360);
    }
    layout->addWidget(buttons);
}

void LVSTEditor::accept() {
    // With the plug-in's own editor, OK is no way out.
    if (!m_form.HasEditor())
        QDialog::accept();
}

// Every way of closing passes here. The timer stops first so that no idle call reaches a closed
// editor, and the editor closes while its window still exists.
void LVSTEditor::done(int result) {
    if (m_idle)
        m_idle->stop();
    m_form.CloseEditor();
    QDialog::done(result);
}

// Plug-ins that cannot be used stay in the list, greyed and with their reason. That keeps a list
// index equal to the index in Entries(), which Select and ShowSelection rely on.
LSELV2PluginDlg::LSELV2PluginDlg(QWidget* parent, LLV2PluginForm& form)
    : QDialog(parent), m_form(form) {
    setObjectName("LSELV2PluginDlg");
    setWindowTitle("LV2 Plugins");
    m_list = new QComboBox(this);
    m_list->setObjectName("id101");
    auto* model = new QStandardItemModel(m_list);
    for (const LLV2PluginForm::Entry& entry : form.Entries()) {
        auto* item = new QStandardItem(Q(entry.name));
        item->setData(Q(entry.uri), Qt::UserRole);
        if (!entry.enabled) {
            // Without these flags the user cannot pick the entry, though the form's own selection
            // may still land on it.
            item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
            item->setToolTip(Q(entry.reason));
        }
        model->appendRow(item);
    }
    m_list->setModel(model);
    m_settings = new QPushButton("Settings", this);
    m_settings->setObjectName("id102");
    m_settings->setAutoDefault(false);
    m_reason = NotesLabel(this);
    auto* notes = NotesLabel(this);
    notes->setText(NotesText(form.Notes()));
    notes->setVisible(!form.Notes().empty());
    // Connected after setModel, which may choose a current row by itself; the form is not to take
    // that for the user's choice.
    connect(m_list, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_form.Select(index);
        ShowSelection();
    });
    connect(m_settings, &QPushButton::clicked, this, [this] { m_form.Settings(); });
    auto* row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    row->addWidget(m_settings);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("LV2 Plugins", this));
    layout->addLayout(row);
    layout->addWidget(m_reason);
    layout->addWidget(notes);
    layout->addWidget(MakeDialogButtons(this, "effects.html#plug-ins"));
    resize(520, sizeHint().height());
    {
        // The form already knows its selection, so it is not told again. ShowSelection is called
        // directly instead, which also covers an index that did not change.
        const QSignalBlocker block(m_list);
        m_list->setCurrentIndex(form.Selected());
    }
    ShowSelection();
}

void LSELV2PluginDlg::ShowSelection() {
    m_settings->setEnabled(m_form.CanConfigure());
    const int index = m_list->currentIndex();
    const auto& entries = m_form.Entries();
    // An index of -1 means nothing is selected and is ruled out before the lookup. The reason
    // appears only for a disabled entry, and otherwise its label is hidden.
    const bool disabled =
        index >= 0 && size_t(index) < entries.size() && !entries[size_t(index)].enabled;
    m_reason->setText(disabled ? Q(entries[size_t(index)].reason) : QString());
    m_reason->setVisible(disabled);
}

void LSELV2PluginDlg::accept() {
    m_form.Select(m_list->currentIndex());
    if (m_form.Ok())
        QDialog::accept();
}

// Makes one editor for each row, a check box for a toggle and a spin box for a number. The form
// keeps its old values until OK.
LLV2ControlsDlg::LLV2ControlsDlg(QWidget* parent, LLV2ControlsForm& form)
    : QDialog(parent), m_form(form) {
    setObjectName("LLV2ControlsDlg");
    setWindowTitle(Q(form.Name()));
    auto* page = new QWidget;
    auto* rows = new QFormLayout(page);
    for (const LLV2ControlsForm::Row& row : form.Rows()) {
        if (row.toggled) {
            auto* box = new QCheckBox(page);
            // Any value above zero counts as on; accept() writes back exactly 1 or 0.
            box->setChecked(row.value > 0.0f);
            m_editors.push_back(box);
            rows->addRow(Q(row.name), box);
            continue;
        }
        auto* spin = new QDoubleSpinBox(page);
        // Decimals come first and the value last, because the spin box rounds to its decimals and
        // forces the value into its range.
        spin->setDecimals(row.integer ? 0 : 4);
        // Ordered here, so a row whose minimum is above its maximum still gives a usable range.
        spin->setRange(double(std::min(row.minimum, row.maximum)),
                       double(std::max(row.minimum, row.maximum)));
        // A hundredth of the range for each step: 0 ... 2 moves by 0.02. Whole numbers move by 1.
        spin->setSingleStep(row.integer ? 1.0 : double(row.maximum - row.minimum) / 100.0);
        spin->setValue(double(row.value));
        m_editors.push_back(spin);
        rows->addRow(Q(row.name), spin);
    }
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addWidget(MakeDialogButtons(this, "effects.html#plug-ins"));
    // Tall enough for all rows, up to 600 pixels; beyond that the area scrolls.
    resize(440, std::min(600, page->sizeHint().height() + 80));
}

void LLV2ControlsDlg::accept() {
    // m_editors has the order of the form's rows, so i names the same control in both. Unchanged
    // rows are written as well, and a number returns with at most four decimals.
    for (size_t i = 0; i < m_editors.size(); ++i) {
        if (auto* box = qobject_cast<QCheckBox*>(m_editors[i]))
            m_form.SetValue(i, box->isChecked() ? 1.0f : 0.0f);
        else if (auto* spin = qobject_cast<QDoubleSpinBox*>(m_editors[i]))
            m_form.SetValue(i, static_cast<float>(spin->value()));
    }
    QDialog::accept();
}

// Only prepares the window and the timer. Nothing runs until OpenInterface has succeeded.
LLV2UIDlg::LLV2UIDlg(QWidget* parent, LLV2UIForm& form)
    : QDialog(parent), m_form(form), m_idle(new QTimer(this)) {
    setObjectName("LLV2UIDlg");
    setWindowTitle(Q(form.Name()));
    m_container = EditorContainer(this, m_window);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_container, 1);
    connect(m_idle, &QTimer::timeout, this, [this] {
        // A false result ends the dialog: reject() leads to done(), which stops this timer and
        // closes the form.
        if (!m_form.Idle()) {
            reject();
            return;
        }
        int width = 0, height = 0;
        m_form.RequestedSize(width, height);
        // The wanted size is asked at every tick because it may change while the interface is
        // open. Comparing first avoids setting the same size 20 times a second.
        if (width > 0 && height > 0 && m_container->size() != QSize(width, height))
            m_container->setFixedSize(width, height);
    });
}

// Has to succeed before exec(). On failure the timer has not been started and false goes back to
// the caller.
bool LLV2UIDlg::OpenInterface() {
    std::string problem;
    if (!m_form.Open(static_cast<uintptr_t>(m_window->winId()), problem))
        return false;
    int width = 0, height = 0;
    m_form.RequestedSize(width, height);
    // With no size asked for, the dialog opens at 640 by 480 and can still be resized; a requested
    // size fixes the container.
    if (width > 0 && height > 0)
        m_container->setFixedSize(width, height);
    else
        resize(640, 480);
    m_idle->start(kIdleMilliseconds);
    return true;
}

// Stops the timer before closing the form, so that Idle() is not called on a closed interface.
void LLV2UIDlg::done(int result) {
    m_idle->stop();
    m_form.Close();
    QDialog::done(result);
}

// The values must carry a form. True means the user pressed OK and the form agreed.
bool RunPluginDialog(QWidget* owner, LVSTPluginValues& values) {
    LSEVSTPluginDlg dialog(owner, *values.form);
    return dialog.exec() == QDialog::Accepted;
}

// With the plug-in's own editor accept() does nothing, so closing the dialog gives false there.
// That does not mean the editor failed.
bool RunPluginDialog(QWidget* owner, LVSTEditorValues& values) {
    LVSTEditor dialog(owner, *values.form);
    return dialog.exec() == QDialog::Accepted;
}

bool RunPluginDialog(QWidget* owner, LLV2PluginValues& values) {
    LSELV2PluginDlg dialog(owner, *values.form);
    return dialog.exec() == QDialog::Accepted;
}

bool RunPluginDialog(QWidget* owner, LLV2ControlsValues& values) {
    LLV2ControlsDlg dialog(owner, *values.form);
    return dialog.exec() == QDialog::Accepted;
}

// True means the interface was shown, however it was closed. False comes together with the failed
// flag, when it could not be opened and no dialog appeared.
bool RunPluginDialog(QWidget* owner, LLV2UIValues& values) {
    LLV2UIDlg dialog(owner, *values.form);
    if (!dialog.OpenInterface()) {
        values.failed = true;
        return false;
    }
    dialog.exec();
    return true;
}

} // namespace sonetto
