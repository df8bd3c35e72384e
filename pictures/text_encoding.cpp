#include "pictures/text_encoding.h"

#include <QStringDecoder>
#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace {

// `bytes` through Qt's converter `name` where Qt has it, else through the
// system's `fallback`.
std::optional<QString> decode_with(const char* name, std::optional<std::u16string> (*fallback)(std::string_view bytes),
                                   QByteArrayView bytes)
{
    QStringDecoder decoder(name, QStringDecoder::Flag::Stateless);
    if (decoder.isValid()) {
        QString text = decoder(bytes);
        if (decoder.hasError())
            return std::nullopt;
        return text;
    }
    const std::optional<std::u16string> text = fallback(std::string_view(bytes.data(), size_t(bytes.size())));
    if (!text)
        return std::nullopt;
    return QString::fromStdU16String(*text);
}

bool is_half_width_katakana(char16_t c)
{
    return c >= 0xFF61 && c <= 0xFF9F;
}

bool is_user_defined(char16_t c)
{
    return c >= 0xE000 && c <= 0xF8FF;
}

// A character that the Japanese encodings write in two bytes: kana, kanji,
// full-width forms, symbols. Neither ASCII nor Latin-1 (EUC-JP maps nothing
// there but its own few signs), half-width katakana or user-defined.
bool is_full_width(char16_t c)
{
    return c >= 0x0100 && !is_half_width_katakana(c) && !is_user_defined(c);
}

bool is_kana(char16_t c)
{
    return c >= 0x3041 && c <= 0x30FF;
}

// How much `text` looks like Japanese.
int japanese_score(const QString& text)
{
    int score = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (is_user_defined(u))
            score -= 2;
        else if (u >= 0xFF66 && u <= 0xFF9F) // half-width katakana letters and sound marks
            score += 1;
        else if (is_kana(u)) // the most frequent characters of Japanese text
            score += 3;
        else if (is_full_width(u))
            score += 2;
    }
    return score;
}

// True when a byte of 0x80-0x9F stands in `bytes`: a lead byte of nearly all
// of Shift_JIS (kana and the common kanji) and of EUC-JP's half-width
// katakana, and a control character in Latin-1.
bool has_c1_byte(QByteArrayView bytes)
{
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        if (b >= 0x80 && b <= 0x9F)
            return true;
    }
    return false;
}

bool has_user_defined(const QString& text)
{
    for (const QChar c : text) {
        if (is_user_defined(c.unicode()))
            return true;
    }
    return false;
}

// True when `text` has a kana or two full-width characters in a row: what
// Latin-1's accented letters, read as EUC-JP, hardly ever give.
bool has_japanese_run(const QString& text)
{
    bool previous_full_width = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (is_kana(u) || (previous_full_width && is_full_width(u)))
            return true;
        previous_full_width = is_full_width(u);
    }
    return false;
}

} // namespace

std::optional<QString> decode_shift_jis(QByteArrayView bytes)
{
    return decode_with("Shift_JIS", platform::cp932_to_utf16, bytes);
}

std::optional<QString> decode_euc_jp(QByteArrayView bytes)
{
    std::optional<QString> text = decode_with("EUC-JP", platform::euc_jp_to_utf16, bytes);
    // ICU, like the system converters, passes the bytes 0x80-0x9F that lead
    // nothing through as themselves.
    if (text) {
        for (const QChar c : *text) {
            if (c.unicode() >= 0x80 && c.unicode() <= 0x9F)
                return std::nullopt;
        }
    }
    return text;
}

std::optional<QString> decode_japanese(QByteArrayView bytes)
{
    std::optional<QString> shift_jis = decode_shift_jis(bytes);
    std::optional<QString> euc_jp = decode_euc_jp(bytes);
    if (shift_jis && euc_jp) {
        // Without a byte of 0x80-0x9F, Shift_JIS has neither kana nor common
        // kanji: half-width katakana and rare kanji at most.
        if (!has_c1_byte(bytes))
            return euc_jp;
        return japanese_score(*euc_jp) > japanese_score(*shift_jis) ? euc_jp : shift_jis;
    }
    return shift_jis ? shift_jis : euc_jp;
}

QString decode_metadata_text(QByteArrayView bytes, TextMarker marker)
{
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
        bytes = bytes.first(nul);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError() || marker == TextMarker::utf8)
        return text;
    // Pure ASCII is valid UTF-8: from here on there are bytes above 0x7F.
    if (has_c1_byte(bytes)) {
        // Latin-1 would give control characters: Japanese is the better guess.
        if (std::optional<QString> japanese = decode_japanese(bytes); japanese && !has_user_defined(*japanese))
            return *japanese;
    } else if (std::optional<QString> euc_jp = decode_euc_jp(bytes);
               euc_jp && !has_user_defined(*euc_jp) && has_japanese_run(*euc_jp)) {
        // Only EUC-JP, all of whose bytes are Latin-1 letters and signs, is
        // left to tell from Latin-1 (Shift_JIS without such a byte reads as
        // rare kanji, as "Crème brûlée" does).
        return *euc_jp;
    }
    return QString::fromLatin1(bytes);
}

QString without_control_characters(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\t')
            clean += u' ';
        else if (c == u'\n' || c == u'\r' || c.category() != QChar::Other_Control)
            clean += c;
    }
    return clean;
}
