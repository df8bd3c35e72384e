#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

// The character encodings of text that other programs wrote: photos'
// metadata and the spreadsheets that the user hands in. Besides UTF-8 they
// meet the two encodings of Japanese from before it: Shift_JIS (Windows' code
// page 932, what Japanese Windows programs and cameras write) and EUC-JP
// (Japanese Unix software).
//
// Where the converters come from: Qt's QStringDecoder where it has the
// encoding (Qt built with ICU, as Debian's: both "Shift_JIS" and "EUC-JP"),
// else the system's (platform/code_page.h: Windows' code pages 932 and 20932,
// iconv elsewhere). Qt without ICU (the Windows builds) knows neither.

// Bytes in code page 932 as text; empty when they are not valid in it.
std::optional<QString> decode_shift_jis(QByteArrayView bytes);

// Bytes in EUC-JP as text; empty when they are not valid in it. On Windows
// the three-byte JIS X 0212 characters are not known (code page 20932).
std::optional<QString> decode_euc_jp(QByteArrayView bytes);

// Bytes in one of the two Japanese encodings: the one in which they are
// valid. Where they are valid in both (EUC-JP's bytes often are valid
// Shift_JIS, as half-width katakana and rarer kanji): EUC-JP when no byte of
// 0x80-0x9F stands in them (Shift_JIS writes all kana and the common kanji
// with such a lead byte), else the one whose reading looks more like
// Japanese: kana count more than other full-width characters, and those
// more than half-width katakana;
// user-defined characters count against, and a tie goes to Shift_JIS.
// Empty when the bytes are valid in neither.
std::optional<QString> decode_japanese(QByteArrayView bytes);

// How a metadata text says which encoding it is in.
enum class TextMarker {
    none, // nothing said: EXIF's texts, IPTC without a coded character set
    utf8, // IPTC's coded character set 1:90 is ESC % G
};

// The text of a metadata value's bytes, up to their first NUL:
//   1. UTF-8 where the bytes are valid UTF-8;
//   2. UTF-8 where `marker` says so, a malformed sequence becoming U+FFFD;
//   3. Japanese where the bytes read as Japanese rather than Latin-1:
//      decode_japanese where a byte of 0x80-0x9F stands (Latin-1's control
//      characters; Shift_JIS's kana and common kanji); without one, EUC-JP
//      where its reading has a kana or two full-width characters in a row.
//      So "Café", "Crème brûlée" and "Informação", whose accented letters
//      happen to pair into single kanji, stay Latin-1; so does a lone EUC-JP
//      kanji, and text of half-width katakana alone in Shift_JIS. A reading
//      with user-defined characters is never taken;
//   4. Latin-1 (the EXIF standard's ASCII, widened by old software).
// Control characters stay: see without_control_characters.
QString decode_metadata_text(QByteArrayView bytes, TextMarker marker = TextMarker::none);

// `text` without control characters (C0, DEL and C1), save the line breaks
// "\n" and "\r"; a tab becomes a space.
QString without_control_characters(const QString& text);
