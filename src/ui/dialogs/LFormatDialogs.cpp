/*
 * Runs the modal dialogs that choose a file format or set up an encoder, one RunFormatDialog
 * overload for each settings record. Each puts its controls into a FormDialog, shows the record in
 * them and writes it back when OK is accepted; on Cancel the record keeps its values. In the
 * encoder dialogs a show lambda moves a record into the controls, and Restore Defaults calls it
 * again with default settings. Combo rows mirror the forms' own arrays, so the order of those
 * arrays carries meaning here.
 */
#include "dialogs/LFormatDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

#include "formats/LEncoderForms.h"
#include "formats/LRawSettings.h"
#include "formats/LWaveFileFormat.h"
#include "windows/LDialogLook.h"

namespace sonetto {
namespace {

QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string S(const QString& text) {
    return text.toStdString();
}

// A dialog with a form, OK and Cancel, and "Restore Defaults" when `restore` is given. `accept`
// reads the controls on OK and may refuse (the dialog stays).
class FormDialog : public QDialog {
public:
    // The form layout goes in above the button box while still empty, so the rows that Combo,
    // Check and Radio add later land above the buttons. Connecting to QDialog::accept still
    // reaches the override below, since accept is virtual.
    FormDialog(QWidget* owner, std::string_view caption, std::string_view name) : QDialog(owner) {
        setWindowTitle(Q(caption));
        setObjectName(Q(name));
        form = new QFormLayout;
        buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addWidget(buttons);
        LDialogLook(*this);
        // Enter means OK wherever the focus is; no other button takes it over.
        buttons->button(QDialogButtonBox::Ok)->setDefault(true);
        buttons->button(QDialogButtonBox::Cancel)->setAutoDefault(false);
    }
    // With ResetRole the button box emits neither accepted nor rejected for this button, so a
    // click runs restore and the dialog stays open. The restored values are just shown; a later
    // Cancel still drops them.
    void AddRestore(std::function<void()> restore) {
        QPushButton* button = buttons->addButton("Restore Defaults", QDialogButtonBox::ResetRole);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, std::move(restore));
    }
    // Without an onAccept the dialog closes at once. With one, a false result skips
    // QDialog::accept, and the dialog stays open with what the user entered.
    void accept() override {
        if (!onAccept || onAccept())
            QDialog::accept();
    }
    // Items go into an empty box, so the first one is current until the caller selects another.
    // For an editable box the caller has to read currentText(), because a typed value need not
    // match a row.
    QComboBox* Combo(const char* label, const QStringList& items, bool editable = false) {
        auto* box = new QComboBox(this);
        box->addItems(items);
        box->setEditable(editable);
        // Enter in a typed box means OK, not a new item of the list.
        box->setInsertPolicy(QComboBox::NoInsert);
        form->addRow(label, box);
        return box;
    }
    QCheckBox* Check(std::string_view text) {
        auto* box = new QCheckBox(Q(text), this);
        form->addRow(box);
        return box;
    }
    QRadioButton* Radio(std::string_view text) {
        auto* button = new QRadioButton(Q(text), this);
        form->addRow(button);
        return button;
    }

    QFormLayout* form;
    QDialogButtonBox* buttons;
    std::function<bool()> onAccept;
};

// Keeps the order of the array, so a combo index is also an index into it. The branch is picked at
// compile time, as Q would not compile for a number; 128 and 192 become "128" and "192".
template <class List> QStringList Texts(const List& list) {
    QStringList texts;
    for (const auto& item : list) {
        if constexpr (std::is_convertible_v<decltype(item), std::string_view>)
            texts << Q(item);
        else
            texts << QString::number(item);
    }
    return texts;
}

bool SameFormat(const LWaveFormat& a, const LWaveFormat& b) {
    return a.formatTag == b.formatTag && a.channels == b.channels &&
           a.samplesPerSec == b.samplesPerSec && a.bitsPerSample == b.bitsPerSample;
}

} // namespace

// Row i of the list is choices[i] as long as the dialog lives: the filters hide rows but do not
// remove them, and the list is not sorted. The chosen format is looked up by that index at the
// end.
bool RunFormatDialog(QWidget* owner, LWaveFormatValues& values) {
    FormDialog dialog(owner, LWaveFileFormat::kChooserTitle, "WaveFormatDlg");
    const std::vector<LWaveFormatChoice> choices =
        LWaveFileFormat::ChooserFormats(values.sampleRate);
    // The list is long (every codec at every rate, bits and channels): it can be narrowed down
    // by any of them.
    QStringList codecNames{"All"}, rateNames{"All"}, bitNames{"All"};
    for (const LWaveFormatChoice& choice : choices) {
        const QString codec = Q(choice.formatName);
        const QString rate = QString::number(choice.format.samplesPerSec);
        const QString bits = QString::number(choice.format.bitsPerSample);
        if (!codecNames.contains(codec))
            codecNames << codec;
        if (!rateNames.contains(rate))
            rateNames << rate;
        if (choice.format.bitsPerSample > 0 && !bitNames.contains(bits))
            bitNames << bits;
    }
    QComboBox* codecs = dialog.Combo("Codec:", codecNames);
    QComboBox* rates = dialog.Combo("Sample Rate:", rateNames);
    QComboBox* bits = dialog.Combo("Bits:", bitNames);
    // The positions matter: index 1 is Mono and index 2 is Stereo, which narrow compares directly
    // with the channel count. A format with 6 channels would show under "All" alone.
    QComboBox* channels = dialog.Combo("Channels:", {"All", "Mono", "Stereo"});
    for (QComboBox* box : {codecs, rates, bits, channels})
        box->setObjectName(box == codecs  ? "CodecFilter"
                           : box == rates ? "RateFilter"
                           : box == bits  ? "BitsFilter"
                                          : "ChannelsFilter");
    auto* list = new QListWidget(&dialog);
    list->setObjectName("FormatList");
    for (const LWaveFormatChoice& choice : choices)
        list->addItem(Q(choice.formatName) + ", " + QString::fromStdString(choice.attributes));
    // The start: the codec given at the document's rate (a choice stored for another document may
    // have another one), else the format given as it is, else the first row.
    int start = -1;
    // Takes the first choice with the stored codec, channels and bits at the document's rate. With
    // a stored 44100 Hz stereo 16-bit format and a document at 48000 Hz, the 48000 Hz row of that
    // codec is selected. The test for a rate above 0 comes before the cast, which would turn a
    // negative rate into a large unsigned number.
    for (size_t i = 0; i < choices.size() && start < 0; ++i) {
        const LWaveFormat& f = choices[i].format;
        if (f.formatTag == values.format.formatTag && f.channels == values.format.channels &&
            f.bitsPerSample == values.format.bitsPerSample && values.sampleRate > 0 &&
            f.samplesPerSec == uint32_t(values.sampleRate))
            start = int(i);
    }
    for (size_t i = 0; i < choices.size() && start < 0; ++i)
        if (SameFormat(choices[i].format, values.format))
            start = int(i);
    // With no choices at all start stays -1, the list has no current row and OK is refused.
    if (start < 0 && !choices.empty())
        start = 0;
    list->setCurrentRow(start);
    list->setMinimumSize(320, 240);
    dialog.form->addRow(list);
    // Applies the four filters together: a row stays visible when it passes each of them. Index 0
    // is "All" and lets everything through, as does -1, no selection. The filters start at "All",
    // so nothing has to be hidden before the first change.
    const auto narrow = [&] {
        int firstShown = -1;
        for (size_t i = 0; i < choices.size(); ++i) {
            const LWaveFormat& f = choices[i].format;
            const bool shown =
                (codecs->currentIndex() <= 0 ||
                 codecs->currentText() == Q(choices[i].formatName)) &&
                (rates->currentIndex() <= 0 || rates->currentText().toUInt() == f.samplesPerSec) &&
                (bits->currentIndex() <= 0 || bits->currentText().toUInt() == f.bitsPerSample) &&
                (channels->currentIndex() <= 0 || channels->currentIndex() == f.channels);
            list->setRowHidden(int(i), !shown);
            if (shown && firstShown < 0)
                firstShown = int(i);
        }
        // A current row that is still visible is kept; otherwise the first visible one takes over.
        // When no row passes, firstShown is -1, which clears the current row, and OK has nothing
        // to accept.
        if (list->currentRow() < 0 || list->isRowHidden(list->currentRow()))
            list->setCurrentRow(firstShown);
        if (QListWidgetItem* item = list->currentItem())
            list->scrollToItem(item, QAbstractItemView::PositionAtCenter);
    };
    for (QComboBox* box : {codecs, rates, bits, channels})
        QObject::connect(box, &QComboBox::currentIndexChanged, &dialog, narrow);
    // Once the list has its size, the start shows in its middle.
    QTimer::singleShot(0, list, [list] {
        if (QListWidgetItem* item = list->currentItem())
            list->scrollToItem(item, QAbstractItemView::PositionAtCenter);
    });
    // The call goes through FormDialog::accept, so a double click meets the same check as OK.
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog,
                     [&dialog] { dialog.accept(); });
    dialog.onAccept = [list] {
        return list->currentRow() >= 0 && !list->isRowHidden(list->currentRow());
    };
    list->setFocus();
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0)
        return false;
    values.format = choices[size_t(list->currentRow())].format;
    return true;
}

// The record is written inside onAccept, after the rate has passed its check, so a refused OK
// changes nothing in it and the result of exec() is all that remains to return.
bool RunFormatDialog(QWidget* owner, LRawSettingsValues& values) {
    using D = LRawSettingsForm;
    FormDialog dialog(owner, D::kCaption, D::kTemplate);
    QComboBox* codec = dialog.Combo("Codec:", Texts(D::kCodecTexts));
    QComboBox* rate = dialog.Combo("Sample Rate:", Texts(D::kRateTexts), true);
    QComboBox* channels = dialog.Combo("Channels:", Texts(D::kChannelTexts));
    codec->setCurrentIndex(D::CodecSelection(values.settings));
    rate->setCurrentText(QString::number(values.settings.sampleRate));
    channels->setCurrentIndex(D::ChannelSelection(values.settings));
    dialog.onAccept = [&] {
        const int64_t typed = D::ParseRate(S(rate->currentText()));
        if (typed < D::kMinRate || typed > D::kMaxRate) {
            QMessageBox::critical(&dialog, "Sonetto", Q(D::kRateMessage));
            return false;
        }
        // With no current item currentIndex() is -1, which would become 255 as a uint8_t; max
        // turns it into 0, the first codec.
        values.settings.codec = static_cast<uint8_t>(std::max(0, codec->currentIndex()));
        values.settings.sampleRate = static_cast<int32_t>(typed);
        values.settings.channels = channels->currentIndex() == 1 ? 2 : 1;
        return true;
    };
    return dialog.exec() == QDialog::Accepted;
}

// The bit rates are handed to the form's Accept as text, all three of them, even those in boxes
// the current mode has disabled. There is no onAccept, so OK closes the dialog and Accept settles
// the resulting record.
bool RunFormatDialog(QWidget* owner, LMP3EncodeValues& values) {
    using D = LMP3EncodeForm;
    FormDialog dialog(owner, D::kCaption, D::kTemplate);
    QRadioButton* constant = dialog.Radio(D::kConstantText);
    QComboBox* cbr = dialog.Combo("Bitrate (kbps):", Texts(D::kBitRates), true);
    QCheckBox* quality = dialog.Check(D::kHighQualityText);
    QRadioButton* variable = dialog.Radio(D::kVariableText);
    QComboBox* minimum = dialog.Combo("Minimum (kbps):", Texts(D::kBitRates), true);
    QComboBox* maximum = dialog.Combo("Maximum (kbps):", Texts(D::kBitRates), true);
    QComboBox* vbrQuality = dialog.Combo("Quality:", Texts(D::kQualityTexts));
    QCheckBox* crc = dialog.Check(D::kCrcText);
    QComboBox* stereo = dialog.Combo("Stereo mode:", Texts(D::kStereoTexts));
    // Enables the boxes of the chosen mode and disables those of the other. Listening to one radio
    // button is enough: both have the dialog as parent, so Qt makes them exclude each other and
    // each change of mode toggles it.
    const auto follow = [=] {
        const bool cbrMode = constant->isChecked();
        cbr->setEnabled(cbrMode);
        minimum->setEnabled(!cbrMode);
        maximum->setEnabled(!cbrMode);
        vbrQuality->setEnabled(!cbrMode);
    };
    // follow is called at the end because the signal does not cover every case: at the first show
    // it is not connected yet, and showing settings with an unchanged mode toggles nothing.
    const auto show = [=](const LMP3EncoderSettings& s) {
        (s.constantBitRate ? constant : variable)->setChecked(true);
        cbr->setCurrentText(QString::number(s.cbrBitRate));
        quality->setChecked(s.highQuality);
        minimum->setCurrentText(QString::number(s.vbrMinBitRate));
        maximum->setCurrentText(QString::number(s.vbrMaxBitRate));
        vbrQuality->setCurrentIndex(s.vbrQuality);
        crc->setChecked(s.errorProtection);
        stereo->setCurrentIndex(s.channelMode);
        follow();
    };
    show(values.settings);
    QObject::connect(constant, &QRadioButton::toggled, &dialog, follow);
    dialog.AddRestore([=] { show(D::RestoreDefaults()); });
    if (dialog.exec() != QDialog::Accepted)
        return false;
    LMP3EncoderSettings shown;
    shown.constantBitRate = constant->isChecked();
    shown.highQuality = quality->isChecked();
    shown.vbrQuality = static_cast<uint8_t>(std::max(0, vbrQuality->currentIndex()));
    shown.errorProtection = crc->isChecked();
    shown.channelMode = static_cast<uint8_t>(std::max(0, stereo->currentIndex()));
    values.settings = D::Accept(shown, S(cbr->currentText()), S(minimum->currentText()),
                                S(maximum->currentText()));
    return true;
}

bool RunFormatDialog(QWidget* owner, LOggEncodeValues& values) {
    using D = LOggEncodeForm;
    FormDialog dialog(owner, D::kCaption, D::kTemplate);
    QRadioButton* qualityMode = dialog.Radio(D::kQualityModeText);
    QComboBox* quality = dialog.Combo("Quality:", Texts(D::kQualityTexts));
    QRadioButton* variable = dialog.Radio(D::kVariableText);
    QComboBox* minimum = dialog.Combo("Minimum (kbps):", Texts(D::kBitRates), true);
    QComboBox* maximum = dialog.Combo("Maximum (kbps):", Texts(D::kBitRates), true);
    QComboBox* channels = dialog.Combo("Channels:", Texts(D::kChannelTexts));
    QCheckBox* strip = dialog.Check(D::kDiscardCommentsText);
    const auto follow = [=] {
        const bool q = qualityMode->isChecked();
        quality->setEnabled(q);
        minimum->setEnabled(!q);
        maximum->setEnabled(!q);
    };
    const auto show = [=](const LOggEncoderSettings& s) {
        (s.quality ? qualityMode : variable)->setChecked(true);
        quality->setCurrentIndex(s.vbrQuality);
        minimum->setCurrentText(QString::number(s.vbrMinBitRate));
        maximum->setCurrentText(QString::number(s.vbrMaxBitRate));
        // Channel counts start at 1 and rows at 0: 1 is row 0, and 2 or more is row 1. read adds
        // the 1 back.
        channels->setCurrentIndex(s.channels >= 2 ? 1 : 0);
        strip->setChecked(s.stripComments);
        follow();
    };
    // Reads the controls into a fresh record without the two typed bit rates, which Accept gets as
    // text. It serves both OK and Restore Defaults.
    const auto read = [=] {
        LOggEncoderSettings s;
        s.quality = qualityMode->isChecked();
        s.vbrQuality = static_cast<uint8_t>(std::max(0, quality->currentIndex()));
        s.channels = static_cast<uint8_t>(channels->currentIndex() + 1);
        s.stripComments = strip->isChecked();
        return s;
    };
    show(values.settings);
    QObject::connect(qualityMode, &QRadioButton::toggled, &dialog, follow);
    // The defaults are asked for with the settings shown at the moment of the click, not those at
    // the start; read therefore runs inside the lambda.
    dialog.AddRestore([=] { show(D::RestoreDefaults(read())); });
    if (dialog.exec() != QDialog::Accepted)
        return false;
    values.settings = D::Accept(read(), S(minimum->currentText()), S(maximum->currentText()));
    return true;
}

bool RunFormatDialog(QWidget* owner, LFlacEncodeValues& values) {
    using D = LFlacEncodeForm;
    FormDialog dialog(owner, D::kCaption, D::kTemplate);
    QComboBox* compression = dialog.Combo("Compression:", Texts(D::kCompressionTexts));
    QComboBox* rate = dialog.Combo("Sample Rate:", Texts(D::kRateTexts));
    QComboBox* channels = dialog.Combo("Channels:", Texts(D::kChannelTexts));
    const auto show = [=](const LFlacEncoderSettings& s) {
        compression->setCurrentIndex(s.compression);
        // RateSelection turns the stored rate into a row, and RateOfSelection below turns the row
        // back into a rate.
        rate->setCurrentIndex(D::RateSelection(s.sampleRate));
        channels->setCurrentIndex(s.channels >= 2 ? 1 : 0);
    };
    show(values.settings);
    dialog.AddRestore([=] { show(D::RestoreDefaults()); });
    if (dialog.exec() != QDialog::Accepted)
        return false;
    values.settings.compression = static_cast<uint8_t>(std::max(0, compression->currentIndex()));
    values.settings.sampleRate = D::RateOfSelection(rate->currentIndex());
    values.settings.channels = static_cast<uint8_t>(channels->currentIndex() + 1);
    return true;
}

bool RunFormatDialog(QWidget* owner, LAACEncodeValues& values) {
    using D = LAACEncodeForm;
    FormDialog dialog(owner, D::kCaption, D::kTemplate);
    QRadioButton* average = dialog.Radio(D::kAverageText);
    QComboBox* bitRate = dialog.Combo("Bitrate (kbps):", Texts(D::kBitRates));
    QRadioButton* variable = dialog.Radio(D::kVariableText);
    QComboBox* quality = dialog.Combo("Quality (%):", Texts(D::kQualities), true);
    QCheckBox* mpeg2 = dialog.Check(D::kForceMpeg2Text);
    QCheckBox* tns = dialog.Check(D::kDisableTnsText);
    const auto follow = [=] {
        bitRate->setEnabled(average->isChecked());
        quality->setEnabled(!average->isChecked());
    };
    const auto show = [=](const LAACEncoderSettings& s) {
        (s.averageBitRate ? average : variable)->setChecked(true);
        bitRate->setCurrentIndex(D::BitRateSelection(s.abrBitRate));
        quality->setCurrentText(QString::number(s.vbrQuality));
        mpeg2->setChecked(s.forceMpeg2);
        tns->setChecked(s.disableTns);
        follow();
    };
    show(values.settings);
    QObject::connect(average, &QRadioButton::toggled, &dialog, follow);
    dialog.AddRestore([=] { show(D::RestoreDefaults()); });
    if (dialog.exec() != QDialog::Accepted)
        return false;
    LAACEncoderSettings shown;
    shown.averageBitRate = average->isChecked();
    // The box is not editable, so its row indexes kBitRates directly. With no current row, index
    // -1, the rate the record came with is kept and the array is not read.
    shown.abrBitRate = bitRate->currentIndex() >= 0
                           ? static_cast<uint16_t>(D::kBitRates[size_t(bitRate->currentIndex())])
                           : values.settings.abrBitRate;
    shown.forceMpeg2 = mpeg2->isChecked();
    shown.disableTns = tns->isChecked();
    values.settings = D::Accept(shown, S(quality->currentText()));
    return true;
}

} // namespace sonetto
