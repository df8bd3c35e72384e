#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "docx/document.h"
#include "sheet/ledger_layout.h"

// The ledger's blocks in the document (sheet/ledger_layout.h plans them):
// its table of two columns, the section rows and the photo rows.

// Makes a paragraph's lines and its run's text the heading and caption font's.
using StyleText = std::function<void(docx::Paragraph& paragraph, docx::Run& run)>;

// A table without rows: the picture column and the notes column
// (ledger_columns), fixed layout as the grid's.
docx::Table append_ledger_table(docx::Document& document, const SheetLayout& layout);

// The row that opens a section: one cell across the table naming the folder,
// one line of text.
void append_section_row(docx::Table& table, const QString& name, const StyleText& style);

// A photo's row of `height_twips` at least (none: as tall as its content);
// the notes cell holds `notes_lines` as lines of one paragraph (w:br between
// them), from the top left. Returns the picture cell, centred vertically.
docx::Cell append_photo_row(docx::Table& table, const QStringList& notes_lines, std::optional<long long> height_twips,
                            const StyleText& style);
