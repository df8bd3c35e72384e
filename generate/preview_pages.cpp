#include "generate/preview_pages.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include "base/cancellation.h"
#include "base/errors.h"
#include "generate/run_template.h"

std::optional<PagesPlan> plan_run_pages(const PhotoList& file_list, const SettingValues& values,
                                        const GenerationPlaces& places, GenerationUi& ui, const Clock& clock,
                                        PictureFactsCache& facts, const RunControl& control)
{
    const std::optional<RunTemplate> opened = open_run_template(places, ui);
    if (!opened)
        return std::nullopt;
    return plan_pages(
        *opened->document, file_list, values, clock, [&facts](const QString& path) { return facts.facts(path); },
        [&](const QStringList& list) { facts.read_ahead(list, preparing_threads(control.jobs), control.cancellation); },
        control.ledger);
}

bool write_preview_pages(const PhotoList& file_list, const SettingValues& values, const GenerationPlaces& places,
                         GenerationUi& ui, const QString& folder, QStringList& written, const Clock& clock,
                         const RunControl& control)
{
    PictureFactsCache facts;
    const std::optional<PagesPlan> plan = plan_run_pages(file_list, values, places, ui, clock, facts, control);
    if (!plan)
        return false;
    make_folder(folder);
    for (std::size_t page = 0; page < plan->pages.size(); ++page) {
        if (control.cancellation && control.cancellation->requested()) {
            for (const QString& path : written)
                QFile::remove(path);
            written.clear();
            throw Cancelled();
        }
        const QString path = QDir(folder).filePath(QStringLiteral("page-%1.png").arg(page + 1));
        const QImage image = render_page(*plan, int(page), 100.0);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw Failure(file.errorString());
        QImageWriter writer(&file, "png");
        if (!writer.write(image))
            throw Failure(writer.errorString());
        if (!file.commit())
            throw Failure(file.errorString());
        written << path;
    }
    return true;
}
