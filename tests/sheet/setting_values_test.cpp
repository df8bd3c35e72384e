#include "sheet/setting_values.h"

#include <gtest/gtest.h>

// The UTF-16 forms that code compares with are the catalogue's texts.
TEST(SettingValues, NamedValuesAreTheCatalogueTexts)
{
    const struct {
        QStringView view;
        std::string_view utf8;
        const char16_t* expected;
    } cases[] = {
        {NOSPEC, settings::NOSPEC, u"(指定なし)"},
        {setting_text<settings::value::LANDSCAPE>, settings::value::LANDSCAPE, u"横向き"},
        {setting_text<settings::value::ALIGN_LEFT>, settings::value::ALIGN_LEFT, u"左揃え"},
        {setting_text<settings::value::ALIGN_CENTER>, settings::value::ALIGN_CENTER, u"中央揃え"},
        {setting_text<settings::value::ALIGN_RIGHT>, settings::value::ALIGN_RIGHT, u"右揃え"},
        {setting_text<settings::value::MAX>, settings::value::MAX, u"max"},
        {setting_text<settings::value::TIME_TAKEN>, settings::value::TIME_TAKEN, u"撮影日時"},
        {setting_text<settings::value::TIME_CREATED>, settings::value::TIME_CREATED, u"画像作成日時"},
        {setting_text<settings::value::TIME_MODIFIED>, settings::value::TIME_MODIFIED, u"画像更新日時"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.utf8));
        EXPECT_EQ(c.view, QString::fromUtf16(c.expected));
        EXPECT_EQ(c.view.toString().toStdString(), c.utf8);
    }
}

// Every setting's value reaches the run under the same name, in catalogue order.
TEST(SettingValues, CarryEachSettingsValue)
{
    settings::Settings stored = settings::builtin_settings();
    for (std::size_t i = 0; i < settings::SETTING_COUNT; ++i)
        stored[i].value = "値" + std::to_string(i);
    const SettingValues values = setting_values(stored);
    for (std::size_t i = 0; i < settings::SETTING_COUNT; ++i)
        EXPECT_EQ(values[i], QStringLiteral("値%1").arg(i)) << settings::CATALOGUE[i].base_name;
    EXPECT_EQ(values.muki, QStringLiteral("値0"));
    EXPECT_EQ(values.datetime_type,
              QStringLiteral("値%1").arg(settings::Settings::index_of(&settings::Settings::datetime_type)));
}

TEST(SettingValues, TimeSourceOfEachDatetimeType)
{
    const struct {
        const char16_t* text;
        TimeSource source;
    } cases[] = {
        {u"撮影日時", TimeSource::taken},        {u"画像作成日時", TimeSource::created},
        {u"画像更新日時", TimeSource::modified}, {u"docx生成日時", TimeSource::generated},
        {u"(指定なし)", TimeSource::generated},  {u" 撮影日時", TimeSource::generated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(time_source(QString::fromUtf16(c.text)), c.source);
    }
}
