#include "sheet/template_facts.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "base/errors.h"
#include "base/text.h"
#include "sheet/ledger_layout.h"

std::optional<QByteArray> read_template(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

std::unique_ptr<docx::Document> open_template_package(const QByteArray& package)
{
    try {
        return docx::Document::open(package);
    } catch (const docx::Error&) {
        return nullptr;
    }
}

std::unique_ptr<docx::Document> open_template(const QString& path)
{
    const std::optional<QByteArray> package = read_template(path);
    return package ? open_template_package(*package) : nullptr;
}

namespace {

TemplateFont read_template_font(docx::Document& document, const SettingValues& values)
{
    TemplateFont font;
    const std::optional<QString> first_style = document.first_body_paragraph_style();
    if (!first_style)
        throw TemplateFailure(QStringLiteral("テンプレートの本文に段落がありません。"));
    // The style the paragraph names; the default paragraph style when it names
    // none, or one the document does not define (as Word shows it). A cover's
    // paragraphs (a body with placeholders) are the cover's own: its title's
    // style is no font for the photos' pages, which take the default one.
    std::optional<docx::StyleInfo> style;
    if (!first_style->isEmpty() && document.placeholders().isEmpty())
        style = document.style_by_id(*first_style);
    if (!style)
        style = document.default_paragraph_style();

    if (values.font_name == NOSPEC)
        font.name = style && style->ascii_font ? *style->ascii_font : QString();
    else
        font.name = values.font_name;

    if (values.font_size != NOSPEC) {
        font.size = whole_number_or_fail(values.font_size, QStringLiteral("フォントサイズ"));
        return font;
    }
    std::optional<double> half_points = style ? style->size_half_points : std::nullopt;
    if (!half_points) {
        const std::optional<docx::StyleInfo> normal = document.style_by_name(QStringLiteral("Normal"));
        if (!normal)
            throw TemplateFailure(QStringLiteral("テンプレートに「Normal」スタイルがありません。"));
        half_points = normal->size_half_points;
        if (!half_points)
            throw TemplateFailure(QStringLiteral("テンプレートの「Normal」スタイルに文字の大きさがありません。"));
    }
    const double mm = std::trunc(*half_points / docx::HALF_POINTS_PER_MM);
    if (!(std::fabs(mm) < 9223372036854775808.0)) // 2^63
        throw TemplateFailure(
            QStringLiteral("テンプレートの文字の大きさ（%1）が扱える範囲を超えています。").arg(*half_points));
    font.size = static_cast<long long>(mm);
    return font;
}

} // namespace

TemplateFont template_font(docx::Document& document, const SettingValues& values)
{
    try {
        return read_template_font(document, values);
    } catch (const docx::Error& error) {
        throw TemplateFailure(error.text());
    }
}

SectionTwips section_twips(const docx::Document& document)
{
    docx::SectionInfo info;
    docx::MarginReach reach;
    try {
        info = document.section();
        reach = document.margin_reach();
    } catch (const docx::Error&) {
        throw TemplateFailure(QStringLiteral("テンプレートの本文に最後のセクションの設定がありません。"));
    }
    // A header or footer taller than its margin moves the body's edge inwards.
    const auto edge = [](std::optional<double> margin, std::optional<double> reach) {
        return margin && reach ? std::optional<double>(std::max(*margin, *reach)) : margin;
    };
    return SectionTwips{info.page_width,
                        info.page_height,
                        info.left,
                        info.right,
                        edge(info.top, reach.header),
                        edge(info.bottom, reach.footer)};
}

SheetSetUp plan_sheet_set_up(docx::Document& template_document, const SettingValues& values)
{
    SheetSetUp set_up;
    set_up.font = template_font(template_document, values);
    const SectionTwips before = section_twips(template_document);
    set_up.geometry = plan_page_geometry(before, values);
    set_up.section = section_after_set_up(before, set_up.geometry);
    set_up.layout = is_ledger(values) ? ledger_sheet_layout(set_up.section, values, set_up.font.size, 0)
                                      : plan_sheet_layout(set_up.section, values, set_up.font.size);
    return set_up;
}
