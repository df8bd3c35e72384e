#include "sheet/template_location.h"

#include <QFileInfo>

// The three places beside the start and the executable, then the installed data folder
// (<prefix>/bin/../share/zumoreka), found from the executable so that a moved prefix works.
QString template_location(const GenerationPlaces& places)
{
    const QString candidates[] = {places.start_dir + QStringLiteral("/template.docx"),
                                  places.start_dir + QStringLiteral("/../template.docx"),
                                  places.executable_dir + QStringLiteral("/../template.docx")};
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return places.executable_dir + QStringLiteral("/../share/zumoreka/template.docx");
}

QString template_missing_text()
{
    return QStringLiteral("生成に必要なファイル「template.docx」が見つかりません。");
}

QString planned_template(const GenerationPlaces& places)
{
    return places.template_path.isEmpty() ? template_location(places) : places.template_path;
}
