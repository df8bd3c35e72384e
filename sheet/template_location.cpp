#include "sheet/template_location.h"

#include <QFileInfo>

namespace {

// The installed data folder, found from the executable so that a moved prefix works.
QString installed_data_dir(const GenerationPlaces& places)
{
    return places.executable_dir + QStringLiteral("/../share/zumoreka");
}

} // namespace

QString first_existing_file(std::initializer_list<QString> candidates)
{
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

QString template_location(const GenerationPlaces& places)
{
    const QString found = first_existing_file({places.start_dir + QStringLiteral("/template.docx"),
                                               places.start_dir + QStringLiteral("/../template.docx"),
                                               places.executable_dir + QStringLiteral("/../template.docx")});
    return found.isEmpty() ? installed_data_dir(places) + QStringLiteral("/template.docx") : found;
}

QString icon_location(const GenerationPlaces& places)
{
    return first_existing_file({places.start_dir + QStringLiteral("/ZM.ico"),
                                places.start_dir + QStringLiteral("/data/ZM.ico"),
                                places.executable_dir + QStringLiteral("/data/ZM.ico"),
                                installed_data_dir(places) + QStringLiteral("/ZM.ico")});
}

QString template_missing_text()
{
    return QStringLiteral("生成に必要なファイル「template.docx」が見つかりません。");
}

QString planned_template(const GenerationPlaces& places)
{
    return places.template_path.isEmpty() ? template_location(places) : places.template_path;
}
