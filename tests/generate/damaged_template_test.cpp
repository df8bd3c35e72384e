#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "generate/generate.h"
#include "tests/support/package_helpers.h"
#include "tests/support/recording_ui.h"

using namespace test_support;

// A template part whose stored CRC-32 is wrong would be carried into the
// document as it is: such a template is one that cannot be opened.
TEST(DamagedTemplate, IsATemplateThatCannotBeOpened)
{
    // Settings that make a document from the sound template.
    const QString none = QStringLiteral("(指定なし)");
    const SettingValues values{none,
                               QStringLiteral("1"),
                               QStringLiteral("1"),
                               QStringLiteral("%N"),
                               QStringLiteral("中央揃え"),
                               none,
                               QStringLiteral("%F"),
                               QStringLiteral("max"),
                               QStringLiteral("max"),
                               QStringLiteral("max"),
                               none,
                               none,
                               QStringLiteral("out"),
                               QStringLiteral("撮影日時"),
                               QStringLiteral("一覧")};
    const QStringList files{QStringLiteral(TESTDATA_DIR "/photos/camera/Canon_40D.jpg")};
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "sound");
        QTemporaryDir folder;
        GenerationPlaces places;
        places.template_path = folder.filePath(QStringLiteral("template.docx"));
        places.output_dir = folder.filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(places.output_dir));
        QFile file(places.template_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged ? with_wrong_crc(built_template(), QStringLiteral("word/styles.xml")) : built_template());
        file.close();

        RecordingUi ui;
        QString current_filename;
        const bool made = generate_docx(files, values, places, ui, current_filename);
        EXPECT_EQ(made, !damaged);
        EXPECT_EQ(files_below(places.output_dir).size(), damaged ? 0 : 1);
        ASSERT_EQ(ui.boxes().size(), 1u);
        if (damaged) {
            EXPECT_EQ(ui.boxes().front(),
                      std::pair(QStringLiteral("ERROR"),
                                QStringLiteral("生成に必要なファイル「template.docx」が見つかりません。")));
        }
    }
}
