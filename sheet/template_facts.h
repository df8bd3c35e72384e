#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

#include "docx/document.h"
#include "sheet/page_plan.h"
#include "sheet/setting_values.h"
#include "sheet/template_location.h"

// What generation and the page preview read from the template alike. It
// names the package layer's document: for the sheet and the run only.

// The template document at `path`, or null when it cannot be read or opened.
std::unique_ptr<docx::Document> open_template(const QString& path);

// The bytes of the template package at `path`; nothing when it cannot be read.
std::optional<QByteArray> read_template(const QString& path);

// The template document held in `package`, or null when it cannot be opened.
std::unique_ptr<docx::Document> open_template_package(const QByteArray& package);

// The font of headings and captions.
struct TemplateFont {
    QString name;       // empty: the runs name no font
    long long size = 0; // whole mm
};

// The font settings, or where they are NOSPEC the font of the template's
// first body paragraph's style (the style it names, else the default
// paragraph style): the Latin font that style names itself, and the size
// Word gives it (docx::StyleInfo), else the size Word gives "Normal";
// for a body kept as a cover (docx::Document::placeholders), the default
// paragraph style's, then "Normal"'s.
// Throws Failure when the template has no body paragraph or no size to take,
// or `font_size` is no whole number.
TemplateFont template_font(docx::Document& document, const SettingValues& values);

// The final section of `document` as the layout sees it: its page and
// margins, where a header or footer that reaches past its margin moves the
// top or bottom edge inwards. Throws Failure when the body has no final
// section.
SectionTwips section_twips(const docx::Document& document);

// What a run sets up on the template before its first picture, and the page
// preview plans with alike.
struct SheetSetUp {
    TemplateFont font;     // of headings and captions
    PageGeometry geometry; // the page size set-up writes into the section
    SectionTwips section;  // the final section after set-up
    SheetLayout layout;
};

// The set-up of a run with `values` on `template_document`, which is not
// changed: the font (template_font), the final section (section_twips), the page
// (plan_page_geometry, section_after_set_up) and the layout
// (plan_sheet_layout), failing in that order with their texts; a template
// without a final section fails with a text of its own.
SheetSetUp plan_sheet_set_up(docx::Document& template_document, const SettingValues& values);
