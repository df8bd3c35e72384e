#include "ui/settings_panel.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionComboBox>

#include "base/text.h"
#include "ui/controls.h"

namespace {

constexpr int MAX_VISIBLE_ROWS = 10;

// Opens the drop-down when a read-only box is clicked anywhere, as its arrow does.
class PopupOnClick : public QObject {
public:
    explicit PopupOnClick(QComboBox* combo) : QObject(combo), combo_(combo) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            combo_->showPopup();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QComboBox* combo_;
};

// Sets a label's letters a little closer when its text is wider than `room`
// pixels, so that the whole text shows left of the box beside it (the box lies
// above the label). A label that fits keeps the window's font.
void fit_label(QLabel* label, int room)
{
    constexpr qreal STEP = 0.25;     // pixels
    constexpr qreal TIGHTEST = -1.5; // pixels between letters, still readable
    QFont font = label->font();
    for (qreal spacing = -STEP; label->sizeHint().width() > room && spacing >= TIGHTEST; spacing -= STEP) {
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
        label->setFont(font);
    }
    label->adjustSize();
}

QString from_catalogue(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace

SettingsPanel::SettingsPanel(QWidget& frame, const settings::Settings& settings, std::function<PhotoList()> photos)
    : photos_(std::move(photos))
{
    const int cw = char_width(frame);
    for (const std::size_t index : settings::screen_order()) {
        const settings::SettingInfo& info = settings::CATALOGUE[index];
        const settings::Setting& setting = settings[index];
        const std::string label_name(info.label_name);
        labels_[index] = add_label(frame, label_name.c_str(), from_catalogue(info.label), info.screen_x, info.screen_y);
        fit_label(labels_[index], info.combo_offset - 1);
        auto* combo = new QComboBox(&frame);
        combo->setObjectName(from_catalogue(info.combobox));
        // A read-only box still shows a stored value that is not one of its
        // rows, so it is an editable box whose text cannot be typed into.
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // A typed value stays as typed: no completing "3" to "30" from the
        // rows, and no changing "MAX" to the row "max" when the edit ends.
        combo->setCompleter(nullptr);
        combo->setMaxVisibleItems(MAX_VISIBLE_ROWS);
        QLineEdit* edit = combo->lineEdit();
        edit->setAcceptDrops(false); // files dropped on a box go to the list
        if (!info.editable) {
            edit->setReadOnly(true);
            edit->installEventFilter(new PopupOnClick(combo));
        }
        for (const std::string& row : setting.list)
            combo->addItem(QString::fromStdString(row));
        combos_[index] = combo;
        set_combo_text(index, QString::fromStdString(setting.value));
        if (!info.tooltip.empty())
            combo->setToolTip(from_catalogue(info.tooltip));

        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = true;
        const QSize text_size(info.combo_chars * cw, combo->fontMetrics().height());
        combo->resize(combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text_size, combo).width(),
                      combo->sizeHint().height());
        combo->move(info.screen_x + info.combo_offset, info.screen_y);
    }
}

QString SettingsPanel::combo_text(std::size_t catalogue_index) const
{
    return combos_.at(catalogue_index)->currentText();
}

void SettingsPanel::set_combo_text(std::size_t catalogue_index, const QString& text)
{
    QComboBox* combo = combos_.at(catalogue_index);
    const int row = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(row);
    if (row < 0)
        combo->setEditText(text);
}

settings::Settings SettingsPanel::as_typed(settings::Settings settings) const
{
    for (std::size_t i = 0; i < settings::SETTING_COUNT; ++i)
        settings[i].value = combo_text(i).toStdString();
    return settings;
}

void SettingsPanel::on_text_changed(const std::function<void()>& changed)
{
    for (QComboBox* combo : combos_)
        QObject::connect(combo, &QComboBox::currentTextChanged, combo, changed);
}

void SettingsPanel::raise_rows_from(int y)
{
    for (std::size_t index = 0; index < settings::SETTING_COUNT; ++index) {
        if (settings::CATALOGUE[index].screen_y < y)
            continue;
        labels_[index]->raise();
        combos_[index]->raise();
    }
}
