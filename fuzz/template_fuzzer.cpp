// A generation run over one small picture on any template document.
#include <QDir>
#include <QFile>
#include <QImage>

#include "base/errors.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/run_support.h"
#include "generate/generate.h"
#include "settings/catalogue.h"

namespace {

// The built-in settings, the output named "fuzz".
SettingValues builtin_values()
{
    SettingValues values = setting_values(settings::builtin_settings());
    values.output_name = QStringLiteral("fuzz");
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString template_path =
        fuzz_file(QStringLiteral("template.docx"), QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    GenerationPlaces places;
    places.template_path = template_path;
    places.output_dir = fuzz_folder().path();
    SilentUi ui;
    QString current;
    try {
        generate_docx(QStringList{fuzz_picture()}, builtin_values(), places, ui, current);
    } catch (const Failure&) {
    }
    QFile::remove(fuzz_folder().filePath(QStringLiteral("fuzz.docx")));
    return 0;
}
