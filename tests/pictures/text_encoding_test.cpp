#include "pictures/text_encoding.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/code_page.h"

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QByteArrayView bytes_of(const char* bytes)
{
    return QByteArrayView(bytes, qsizetype(std::char_traits<char>::length(bytes)));
}

// 桜の写真, 東京駅 and 山田 in both Japanese encodings.
constexpr char SAKURA_SJIS[] = "\x8D\xF7\x82\xCC\x8E\xCA\x90\x5E";
constexpr char SAKURA_EUC[] = "\xBA\xF9\xA4\xCE\xBC\xCC\xBF\xBF";
constexpr char TOKYO_SJIS[] = "\x93\x8C\x8B\x9E\x89\x77";
constexpr char TOKYO_EUC[] = "\xC5\xEC\xB5\xFE\xB1\xD8";
constexpr char YAMADA_EUC[] = "\xBB\xB3\xC5\xC4";

} // namespace

TEST(MetadataText, TellsTheEncodingFromTheBytes)
{
    const struct {
        const char* name;
        const char* bytes;
        const char* read;
    } cases[] = {
        {"ASCII", "Harbour at dawn", "Harbour at dawn"},
        {"UTF-8", "港の朝 Café", "港の朝 Café"},
        {"Shift_JIS with kana", SAKURA_SJIS, "桜の写真"},
        {"Shift_JIS, kanji alone", TOKYO_SJIS, "東京駅"},
        {"Shift_JIS amid ASCII", "IMG_0001 \x8D\xF7\x82\xCC\x8E\xCA\x90\x5E (2)", "IMG_0001 桜の写真 (2)"},
        {"Shift_JIS, Microsoft's own ①", "\x87\x40 \x8D\xF7", "① 桜"},
        {"EUC-JP with kana", SAKURA_EUC, "桜の写真"},
        {"EUC-JP, kanji alone", TOKYO_EUC, "東京駅"},
        {"EUC-JP, two kanji that Shift_JIS reads as half-width katakana", YAMADA_EUC, "山田"},
        {"EUC-JP half-width katakana", "\x8E\xB1\x8E\xB2 \xA4\xA2", "ｱｲ あ"},
        {"Latin-1, a lone accented letter", "Caf\xE9", "Café"},
        {"Latin-1 whose letters pair into Shift_JIS kanji",
         "Cr\xE8"
         "me br\xFBl\xE9"
         "e",
         "Crème brûlée"},
        {"Latin-1 whose letters pair into EUC-JP kanji", "Informa\xE7\xE3o e Comunica\xE7\xE3o",
         "Informação e Comunicação"},
        {"Latin-1 sign that Shift_JIS reads as half-width katakana",
         "25\xB0"
         "C",
         "25°C"},
        {"Latin-1 that is no Japanese", "\xFF\xFE", "ÿþ"},
        {"Latin-1 control characters stay for the caller", "x\x85y", "x\u0085y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_metadata_text(bytes_of(c.bytes)), text(c.read));
    }
    // A text ends at its first NUL.
    EXPECT_EQ(decode_metadata_text(QByteArrayView("abc\0\x8D\xF7", 6)), QStringLiteral("abc"));
}

TEST(MetadataText, FollowsAUtf8Marker)
{
    // Marked UTF-8: a malformed sequence is U+FFFD, never Shift_JIS or Latin-1.
    EXPECT_EQ(decode_metadata_text(bytes_of("港の朝"), TextMarker::utf8), text("港の朝"));
    EXPECT_EQ(decode_metadata_text(bytes_of("Caf\xE9"), TextMarker::utf8), text("Caf\uFFFD"));
    EXPECT_EQ(decode_metadata_text(bytes_of(SAKURA_SJIS), TextMarker::utf8).contains(QChar(0xFFFD)), true);
    EXPECT_EQ(decode_metadata_text(bytes_of(SAKURA_SJIS), TextMarker::none), text("桜の写真"));
}

TEST(JapaneseText, TakesTheEncodingInWhichTheBytesAreValid)
{
    const struct {
        const char* name;
        const char* bytes;
        const char* read; // null: neither
    } cases[] = {
        {"Shift_JIS only", SAKURA_SJIS, "桜の写真"},
        {"EUC-JP only", "\xA4\xA2\xA4\xA4", "あい"},
        {"both, no byte of 0x80-0x9F: EUC-JP", YAMADA_EUC, "山田"},
        {"both, half-width katakana in Shift_JIS or kanji with 0x8E in EUC-JP: a tie, Shift_JIS", "\x8E\xB1\x8E\xB2",
         "竺軸"},
        {"neither: cut lead byte (EUC-JP's converters pass 0x82 through)", "a\x82", nullptr},
        {"neither: undefined byte", "\xFF", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> read = decode_japanese(bytes_of(c.bytes));
        if (c.read)
            EXPECT_EQ(read, text(c.read));
        else
            EXPECT_EQ(read, std::nullopt);
    }
}

TEST(JapaneseText, QtsEucJpAndTheSystemsAgree)
{
    // decode_euc_jp takes Qt's converter where Qt has one (Debian's Qt, built
    // with ICU) and the system's otherwise (the Windows builds: code page
    // 20932); the system's is checked on its own here.
    const struct {
        const char* bytes;
        const char* read;
    } cases[] = {
        {SAKURA_EUC, "桜の写真"},
        {"\x8E\xB1\x8E\xB2", "ｱｲ"},
        {"ASCII \xA1\xA1", "ASCII \u3000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        const std::optional<std::u16string> system = platform::euc_jp_to_utf16(c.bytes);
        ASSERT_TRUE(system.has_value());
        EXPECT_EQ(QString::fromStdU16String(*system), text(c.read));
        EXPECT_EQ(decode_euc_jp(bytes_of(c.bytes)), text(c.read));
    }
    for (const char* wrong : {"\xA4", "\xA4\xFF", "\x8E\x41", "\x80", "a\x82"}) {
        SCOPED_TRACE(QByteArray(wrong).toHex().toStdString());
        EXPECT_EQ(platform::euc_jp_to_utf16(wrong), std::nullopt);
        EXPECT_EQ(decode_euc_jp(bytes_of(wrong)), std::nullopt);
    }
}

TEST(ControlCharacters, GoSaveLineBreaksAndTabsBecomeSpaces)
{
    const struct {
        const char16_t* text;
        const char16_t* clean;
    } cases[] = {
        {u"plain", u"plain"},
        {u"a\u0001b\u001Bc\u007Fd", u"abcd"},
        {u"C1\u0080\u0085\u009F.", u"C1."},
        {u"one\ntwo\r\nthree\rfour", u"one\ntwo\r\nthree\rfour"},
        {u"tab\there", u"tab here"},
        {u"\u3000全角\u3000", u"\u3000全角\u3000"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        const QString input = QString::fromUtf16(c.text);
        SCOPED_TRACE(input.toStdString());
        EXPECT_EQ(without_control_characters(input), QString::fromUtf16(c.clean));
    }
}
