#include "commands/generate_command.h"

#include "base/errors.h"
#include "tests/support/recording_ui.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using test_support::RecordingUi;

// What the command-line tool sees of one command: the outcome of each way a
// run can end, and the boxes on the way.
TEST(GenerateCommand, OutcomeOfEachWayARunEnds)
{
    using Outcome = GenerateCommand::Outcome;
    const QStringList files{QStringLiteral("C:/写真/a.jpg")};
    struct Case {
        const char* name;
        const char* font_size;
        std::function<bool(QString&)> generation;
        Outcome outcome;
        std::vector<std::string> boxes;
        int calls;
    };
    const Case cases[] = {
        {"check fails",
         "x",
         [](QString&) { return true; },
         Outcome::not_checked,
         {"error | ERROR | 「フォントサイズ」の欄が間違っています。"},
         0},
        {"document saved", "5", [](QString&) { return true; }, Outcome::document_saved, {}, 1},
        {"template missing", "5", [](QString&) { return false; }, Outcome::template_missing, {}, 1},
        {"failure with text",
         "5",
         [](QString&) -> bool { throw Failure(QStringLiteral("壊れています")); },
         Outcome::failed,
         {"error | ERROR: ズモレカ | 壊れています"},
         1},
        {"failure without text",
         "5",
         [&](QString& current) -> bool {
             current = files.front();
             throw 7;
         },
         Outcome::failed,
         {"error | ERROR: ズモレカ | ファイル「C:/写真/a.jpg」の処理に失敗しました。"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings::Settings values = settings::builtin_settings();
        values.font_size.value = c.font_size;
        const settings::Settings before = values;
        RecordingUi ui;
        int calls = 0;
        QStringList received;
        GenerateCommand command(values, ui, {},
                                [&](const PhotoList& list, const SettingValues& v, const GenerationPlaces&,
                                    GenerationUi&, QString& current) {
                                    ++calls;
                                    received = list.paths;
                                    EXPECT_EQ(v.font_size, QString::fromUtf8(c.font_size));
                                    return c.generation(current);
                                });
        EXPECT_EQ(command.check_and_run(files), c.outcome);
        EXPECT_EQ(ui.box_lines(), c.boxes);
        EXPECT_EQ(calls, c.calls);
        if (calls > 0) {
            EXPECT_EQ(received, files);
        }
        EXPECT_EQ(values, before) << "the command changes no setting";
    }
}
