#include "notes/csv_format.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "platform/code_page.h"
#include "tests/notes/cp932_fixture.h"

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

TEST(ParseCsv, ReadsRecordsAndCellsAsSpreadsheetsWriteThem)
{
    struct Record {
        int line;
        QStringList cells;
    };
    const struct {
        const char* name;
        const char* csv;
        std::vector<Record> records;
    } cases[] = {
        {"empty text", "", {}},
        {"one empty line", "\r\n", {{1, {""}}}},
        {"CR LF", "a,b\r\nc,d\r\n", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
        {"LF, no line break at the end", "a,b\nc,d", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
        {"lone CR", "a\rb\r", {{1, {"a"}}, {2, {"b"}}}},
        {"empty cells", ",,\r\n", {{1, {"", "", ""}}}},
        {"comma and quotes quoted", "\"a,b\",\"say \"\"hi\"\"\"\r\n", {{1, {"a,b", "say \"hi\""}}}},
        {"line breaks inside quotes keep their form and count",
         "\"one\ntwo\r\nthree\",x\r\nnext\r\n",
         {{1, {"one\ntwo\r\nthree", "x"}}, {4, {"next"}}}},
        {"empty quoted cell", "\"\",b\r\n", {{1, {"", "b"}}}},
        {"quote inside an unquoted cell", "5\" photo,b\r\n", {{1, {"5\" photo", "b"}}}},
        {"text after a closing quote", "\"ab\"cd,e\r\n", {{1, {"abcd", "e"}}}},
        {"spaces stay", " a , b \r\n", {{1, {" a ", " b "}}}},
        {"Japanese", "ファイル名,メモ\r\n港.jpg,朝の港\r\n", {{1, {"ファイル名", "メモ"}}, {2, {"港.jpg", "朝の港"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto records = parse_csv(text(c.csv));
        ASSERT_TRUE(records.has_value());
        ASSERT_EQ(records->size(), c.records.size());
        for (std::size_t i = 0; i < c.records.size(); ++i) {
            EXPECT_EQ((*records)[i].line, c.records[i].line) << i;
            EXPECT_EQ((*records)[i].cells, c.records[i].cells) << i;
        }
    }
}

TEST(ParseCsv, AQuoteNeverClosedEndsNothingButTellsItsLine)
{
    int line = 0;
    EXPECT_FALSE(parse_csv(text("a,b\r\nc,\"open\r\nmore\r\n"), &line).has_value());
    EXPECT_EQ(line, 2);
    EXPECT_FALSE(parse_csv(text("\""), &line).has_value());
    EXPECT_EQ(line, 1);
}

TEST(CsvField, QuotesOnlyWhatNeedsIt)
{
    const struct {
        const char* cell;
        const char* field;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"港の朝", "港の朝"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"one\ntwo", "\"one\ntwo\""},
        {"cr\r", "\"cr\r\""},
        {" lead", "\" lead\""},
        {"trail ", "\"trail \""},
        {"in side", "in side"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(csv_field(text(c.cell)), text(c.field));
        // What is written reads back as it was.
        const auto records = parse_csv(csv_field(text(c.cell)) + QStringLiteral(",end\r\n"));
        ASSERT_TRUE(records.has_value());
        EXPECT_EQ(records->at(0).cells, (QStringList{text(c.cell), QStringLiteral("end")}));
    }
}

TEST(FormulaGuard, PutsAnApostropheBeforeWhatExcelWouldRunAndTakesItOffAgain)
{
    const struct {
        const char* cell;
        const char* guarded;
    } cases[] = {
        {"=1+1", "'=1+1"},
        {"+81 3 1234", "'+81 3 1234"},
        {"-5℃", "'-5℃"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tindented", "'\tindented"},
        {"\rline", "'\rline"},
        {"＝１＋１", "'＝１＋１"},
        {"－以上－", "'－以上－"},
        {"'=already", "''=already"},
        {"''+twice", "'''+twice"},
        // Left alone.
        {"", ""},
        {"'", "'"},
        {"'quoted'", "'quoted'"},
        {"a=b", "a=b"},
        {" =spaced", " =spaced"},
        {"港", "港"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(guard_formula(text(c.cell)), text(c.guarded));
        EXPECT_EQ(unguard_formula(text(c.guarded)), text(c.cell));
    }
}

TEST(DecodeCsvBytes, ReadsUtf8WithOrWithoutMarkCodePage932AndEucJp)
{
    EXPECT_EQ(decode_csv_bytes("\xEF\xBB\xBF"
                               "メモ,港"),
              QStringLiteral("メモ,港"));
    EXPECT_EQ(decode_csv_bytes("メモ,港"), QStringLiteral("メモ,港"));
    EXPECT_EQ(decode_csv_bytes("plain,ascii"), QStringLiteral("plain,ascii"));
    EXPECT_EQ(decode_csv_bytes(QByteArray()), QString());
    EXPECT_EQ(decode_csv_bytes(cp932_fixture()), text(CP932_FIXTURE_TEXT));
    // EUC-JP, as Japanese Unix software wrote it, half-width katakana included.
    EXPECT_EQ(decode_csv_bytes(QByteArray::fromHex("a5d5a5a1a5a4a5ebccbe2ca5d1a5b92ca5e1a5e20d0a494d475f303030312e"
                                                   "4a50472c2cb9c1a4cec4ab208eb68ec08eb68ec50d0a")),
              text("ファイル名,パス,メモ\r\nIMG_0001.JPG,,港の朝 ｶﾀｶﾅ\r\n"));
    // Neither: a byte that code page 932 leaves undefined, a lead byte cut off
    // at the end, and a byte order mark before bytes that are not UTF-8.
    EXPECT_EQ(decode_csv_bytes("\xFF,a"), std::nullopt);
    EXPECT_EQ(decode_csv_bytes("a,\x82"), std::nullopt);
    EXPECT_EQ(decode_csv_bytes("\xEF\xBB\xBF\x83\x81\x83\x82"), std::nullopt);
}

TEST(DecodeCp932, QtsConverterAndTheSystemsAgree)
{
    // decode_cp932 takes Qt's converter where Qt has one (Debian's Qt, built
    // with ICU) and the system's otherwise (the Windows builds); the system's
    // is checked here on its own, with Microsoft's own mappings: 0x5C is "\",
    // 0x8160 is U+FF5E, 0x817C is U+FF0D, 0x8161 is U+2225, 0x8740 is ①.
    const QByteArray bytes = cp932_fixture();
    const std::optional<std::u16string> system =
        platform::cp932_to_utf16(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    ASSERT_TRUE(system.has_value());
    EXPECT_EQ(QString::fromStdU16String(*system), text(CP932_FIXTURE_TEXT));
    EXPECT_EQ(decode_cp932(bytes), text(CP932_FIXTURE_TEXT));
    for (const QByteArray& wrong : {QByteArray("\xFF"), QByteArray("a\x82"), QByteArray("\x85\x40")}) {
        SCOPED_TRACE(wrong.toHex().toStdString());
        EXPECT_EQ(platform::cp932_to_utf16(std::string_view(wrong.constData(), std::size_t(wrong.size()))),
                  std::nullopt);
        EXPECT_EQ(decode_cp932(wrong), std::nullopt);
    }
}
