#include "commands/generate_command.h"

#include "base/cancellation.h"
#include "base/errors.h"
#include "base/text.h"
#include "generate/preview_pages.h"

#include <exception>

GenerateFunction default_generate(RunControl control)
{
    return [control](const PhotoList& file_list, const SettingValues& values, const GenerationPlaces& places,
                     GenerationUi& ui, QString& current_filename) {
        return generate_docx(file_list, values, places, ui, current_filename, Clock::system(), control);
    };
}

GenerateFunction plan_pages_run(std::optional<PagesPlan>& planned, PictureFactsCache& facts)
{
    return [&planned, &facts](const PhotoList& file_list, const SettingValues& values, const GenerationPlaces& places,
                              GenerationUi& ui, QString& current_filename) {
        (void)current_filename;
        planned = plan_run_pages(file_list, values, places, ui, Clock::system(), facts);
        return bool(planned);
    };
}

bool try_int(GenerationUi& ui, const QString& value, const QString& field, std::optional<QStringView> another_value)
{
    const QString trimmed = trim_white(value);
    if (trimmed == NOSPEC || (another_value && trimmed == *another_value))
        return true;
    if (is_whole_number(trimmed))
        return true;
    ui.show_error(QStringLiteral("ERROR"), QStringLiteral("「%1」の欄が間違っています。").arg(field));
    return false;
}

QString NOSPEC_if_empty(const QString& text)
{
    const QString trimmed = trim_white(text);
    return trimmed.isEmpty() ? NOSPEC.toString() : trimmed;
}

GenerateCommand::GenerateCommand(settings::Settings& settings, GenerationUi& ui, GenerationPlaces places,
                                 GenerateFunction generate)
    : settings_(settings), ui_(ui), places_(std::move(places)), generate_(std::move(generate))
{
}

bool GenerateCommand::check()
{
    for (std::size_t i = 0; i < settings::SETTING_COUNT; ++i) {
        const settings::SettingInfo& info = settings::CATALOGUE[i];
        if (info.test == settings::InputTest::none)
            continue;
        const std::optional<QStringView> another = info.test == settings::InputTest::whole_number_or_max
                                                       ? std::optional<QStringView>(setting_text<settings::value::MAX>)
                                                       : std::nullopt;
        if (!try_int(ui_, from_utf8(settings_[i].value), from_utf8(info.field), another))
            return false;
    }
    return true;
}

GenerateCommand::Outcome GenerateCommand::run(const PhotoList& file_list)
{
    QString failure;
    try {
        return generate_(file_list, setting_values(settings_), places_, ui_, current_filename_)
                   ? Outcome::document_saved
                   : Outcome::template_missing;
    } catch (const Cancelled&) {
        return Outcome::cancelled;
    } catch (const Failure& error) {
        failure = error.text();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
    }
    if (failure.isEmpty()) {
        failure = current_filename_.isEmpty()
                      ? QStringLiteral("何らかの処理に失敗しました。")
                      : QStringLiteral("ファイル「") + current_filename_ + QStringLiteral("」の処理に失敗しました。");
    }
    ui_.show_error(QStringLiteral("ERROR: ズモレカ"), failure);
    return Outcome::failed;
}

GenerateCommand::Outcome GenerateCommand::check_and_run(const PhotoList& file_list)
{
    return check() ? run(file_list) : Outcome::not_checked;
}
