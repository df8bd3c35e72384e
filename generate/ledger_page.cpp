#include "generate/ledger_page.h"

docx::Table append_ledger_table(docx::Document& document, const SheetLayout& layout)
{
    const LedgerColumns columns = ledger_columns(layout);
    return document.append_table({columns.picture, columns.notes});
}

void append_section_row(docx::Table& table, const QString& name, const StyleText& style)
{
    docx::Paragraph paragraph = table.append_spanning_row().cell(0).first_paragraph();
    docx::Run run = paragraph.append_run();
    style(paragraph, run);
    paragraph.set_alignment(docx::Alignment::left);
    run.add_text(name);
}

docx::Cell append_photo_row(docx::Table& table, const QStringList& notes_lines, std::optional<long long> height_twips,
                            const StyleText& style)
{
    docx::Row row = table.append_row();
    if (height_twips)
        row.set_height(*height_twips);
    docx::Paragraph notes = row.cell(1).first_paragraph();
    docx::Run run = notes.append_run();
    style(notes, run);
    notes.set_alignment(docx::Alignment::left);
    for (qsizetype k = 0; k < notes_lines.size(); ++k) {
        if (k > 0)
            run.add_break();
        if (!notes_lines[k].isEmpty())
            run.add_text(notes_lines[k]);
    }
    docx::Cell picture = row.cell(0);
    picture.set_vertical_center();
    return picture;
}
