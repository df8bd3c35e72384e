#pragma once

#include <QByteArray>
#include <QString>

// Templates written part for part the way the office programs save a new
// blank document, for the tests that run them with the default settings.
namespace test_support {

struct OfficeTemplate {
    const char* name;
    QByteArray package;         // the .dotx or .docx as saved
    long long font_mm = 0;      // the size its text has, truncated to whole mm
    const char* font_name = ""; // the Latin font its first paragraph's style names itself
};

// A Japanese Word's blank template (.dotx): styles "a", "a0", "a1", "a2" with
// "Normal" stating no size; 10.5 pt, 游明朝 through the theme, only in the
// document defaults; A4 with the 18 pt line grid; compatibility settings,
// rsids, w14:paraId and mc:Ignorable as Word writes them.
OfficeTemplate word_japanese_template();

// An English Word's blank document: "Normal" without a size, 11 pt Calibri
// through the theme in the document defaults, 8 pt after and 1.08 lines in
// the paragraph defaults, Letter with 1 inch margins.
OfficeTemplate word_english_template();

// The English document whose first paragraph has a style based on another
// that states 12 pt, while the document defaults state 10.5 pt.
OfficeTemplate word_style_chain_template();

// The package with `part` replaced by `content` (added when missing).
QByteArray with_part(const QByteArray& package, const QString& part, const QByteArray& content);

} // namespace test_support
