#include "ui/cover_dialog.h"

#include <optional>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include "generate/generate.h"
#include "settings/cover_store.h"
#include "sheet/template_location.h"
#include "ui/dialogs.h"

CoverDialog::CoverDialog(const QStringList& names, const std::vector<CoverItem>& remembered, QWidget* parent)
    : QDialog(parent), names_(names)
{
    setObjectName(QStringLiteral("cover_dialog"));
    setWindowTitle(QStringLiteral("表紙の項目"));
    auto* layout = new QVBoxLayout(this);
    auto* intro =
        new QLabel(QStringLiteral("ひな形の本文の {{名前}} をこの値で埋め、本文を表紙として1ページ目に残します。\n"
                                  "写真は次のページから並びます。空の項目は空のままになります。"),
                   this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    // Many placeholders scroll instead of growing the dialog past the screen.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* form_widget = new QWidget(scroll);
    auto* form = new QFormLayout(form_widget);
    for (const QString& name : names) {
        auto* line = new QLineEdit(cover_value(remembered, name).value_or(QString()), form_widget);
        line->setMinimumWidth(320);
        form->addRow(name + QStringLiteral(":"), line);
        lines_ << line;
    }
    scroll->setWidget(form_widget);
    layout->addWidget(scroll);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    const int rows = std::min<int>(int(names.size()), 12);
    resize(480, 120 + rows * (fontMetrics().height() + 12));
}

std::vector<CoverItem> CoverDialog::items() const
{
    std::vector<CoverItem> items;
    for (qsizetype i = 0; i < names_.size(); ++i)
        items.push_back({names_[i], lines_[i]->text()});
    return items;
}

void edit_cover_items(QWidget& frame, const GenerationPlaces& places, platform::SettingsStore& store,
                      std::vector<CoverItem>& items)
{
    QWidget* window = frame.window();
    const std::optional<QStringList> names = template_placeholders(places);
    if (!names) {
        Dialogs::error(window, QStringLiteral("ERROR"), template_missing_text());
        return;
    }
    if (names->isEmpty()) {
        Dialogs::information(
            window, QStringLiteral("ズモレカ"),
            QStringLiteral("ひな形の文書の本文に表紙の項目がありません。\n"
                           "本文に {{工事名}} のように書いた項目があると、その本文を表紙として1ページ目"
                           "に残し、ここで入れた値で埋めます。"));
        return;
    }
    CoverDialog dialog(*names, items, window);
    dialog.setFont(frame.font());
    if (dialog.exec() != QDialog::Accepted)
        return;
    items = cover_items_over(std::move(items), dialog.items());
    if (!settings::save_cover_entries(store, cover_entries_of(items)))
        Dialogs::error(window, QStringLiteral("ERROR"), QStringLiteral("表紙の項目を保存できませんでした。"));
}
