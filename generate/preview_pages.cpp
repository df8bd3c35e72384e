#include "generate/preview_pages.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include "base/cancellation.h"
#include "base/errors.h"
#include "sheet/page_preview.h"

bool write_preview_pages(const QStringList& file_list, const SettingValues& values, const GenerationPlaces& places,
                         GenerationUi& ui, const QString& folder, QStringList& written, const Clock& clock,
                         const Cancellation* cancellation)
{
    const std::optional<PagesPlan> plan = plan_pages(planned_template(places), file_list, values, clock);
    if (!plan) {
        ui.show_error(QStringLiteral("ERROR"), template_missing_text());
        return false;
    }
    if (!QDir().mkpath(folder))
        throw Failure(QStringLiteral("フォルダー「%1」を作れません。").arg(folder));
    for (std::size_t page = 0; page < plan->pages.size(); ++page) {
        if (cancellation && cancellation->requested()) {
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
