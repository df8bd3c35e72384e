#pragma once

#include <span>
#include <string_view>

// Schema orders of the property elements this layer writes into: a child is
// inserted before the first sibling that the schema places after it.
namespace docx::schema_order {

using Order = std::span<const std::string_view>;

inline constexpr std::string_view PPR[]{"pStyle",
                                        "keepNext",
                                        "keepLines",
                                        "pageBreakBefore",
                                        "framePr",
                                        "widowControl",
                                        "numPr",
                                        "suppressLineNumbers",
                                        "pBdr",
                                        "shd",
                                        "tabs",
                                        "suppressAutoHyphens",
                                        "kinsoku",
                                        "wordWrap",
                                        "overflowPunct",
                                        "topLinePunct",
                                        "autoSpaceDE",
                                        "autoSpaceDN",
                                        "bidi",
                                        "adjustRightInd",
                                        "snapToGrid",
                                        "spacing",
                                        "ind",
                                        "contextualSpacing",
                                        "mirrorIndents",
                                        "suppressOverlap",
                                        "jc",
                                        "textDirection",
                                        "textAlignment",
                                        "textboxTightWrap",
                                        "outlineLvl",
                                        "divId",
                                        "cnfStyle",
                                        "rPr",
                                        "sectPr",
                                        "pPrChange"};

inline constexpr std::string_view RPR[]{"rStyle",
                                        "rFonts",
                                        "b",
                                        "bCs",
                                        "i",
                                        "iCs",
                                        "caps",
                                        "smallCaps",
                                        "strike",
                                        "dstrike",
                                        "outline",
                                        "shadow",
                                        "emboss",
                                        "imprint",
                                        "noProof",
                                        "snapToGrid",
                                        "vanish",
                                        "webHidden",
                                        "color",
                                        "spacing",
                                        "w",
                                        "kern",
                                        "position",
                                        "sz",
                                        "szCs",
                                        "highlight",
                                        "u",
                                        "effect",
                                        "bdr",
                                        "shd",
                                        "fitText",
                                        "vertAlign",
                                        "rtl",
                                        "cs",
                                        "em",
                                        "lang",
                                        "eastAsianLayout",
                                        "specVanish",
                                        "oMath"};

inline constexpr std::string_view TRPR[]{"cnfStyle",  "divId",    "gridBefore", "gridAfter",      "wBefore", "wAfter",
                                         "cantSplit", "trHeight", "tblHeader",  "tblCellSpacing", "jc",      "hidden"};

inline constexpr std::string_view TR[]{"tblPrEx", "trPr", "tc", "customXml", "sdt"};

inline constexpr std::string_view TCPR[]{"cnfStyle",  "tcW",    "gridSpan", "hMerge", "vMerge",
                                         "tcBorders", "shd",    "noWrap",   "tcMar",  "textDirection",
                                         "tcFitText", "vAlign", "hideMark"};

inline constexpr std::string_view SECTPR[]{
    "headerReference", "footerReference", "footnotePr",    "endnotePr", "type",      "pgSz",     "pgMar",
    "paperSrc",        "pgBorders",       "lnNumType",     "pgNumType", "cols",      "formProt", "vAlign",
    "noEndnote",       "titlePg",         "textDirection", "bidi",      "rtlGutter", "docGrid",  "printerSettings"};

} // namespace docx::schema_order
