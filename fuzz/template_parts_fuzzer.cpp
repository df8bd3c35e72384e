// A generation run over one small picture on a template whose WordprocessingML
// parts are the input: document.xml, styles.xml and header1.xml, in this
// order, separated by NUL bytes (missing parts are empty). They go into a
// valid package, stored, with fixed relationships and content types, so that
// every input reaches the XML past the package's checks.
#include <cstdlib>
#include <utility>
#include <vector>

#include <zip.h>

#include <QFile>
#include <QImage>

#include "base/clock.h"
#include "base/errors.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/run_support.h"
#include "generate/generate.h"
#include "settings/catalogue.h"

namespace {

constexpr char content_types[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>
<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>
<Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/>
</Types>)";

constexpr char package_relationships[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>
</Relationships>)";

constexpr char document_relationships[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>
</Relationships>)";

// A zip of `parts` (name, content), stored without compression.
QByteArray stored_package(const std::vector<std::pair<const char*, QByteArray>>& parts)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
    if (!archive)
        std::abort();
    zip_source_keep(buffer); // for reading after zip_close
    for (const auto& [name, bytes] : parts) {
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index = source ? zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0 || zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0)
            std::abort();
    }
    if (zip_close(archive) != 0 || zip_source_open(buffer) != 0 || zip_source_seek(buffer, 0, SEEK_END) != 0)
        std::abort();
    QByteArray package(qsizetype(zip_source_tell(buffer)), Qt::Uninitialized);
    if (zip_source_seek(buffer, 0, SEEK_SET) != 0 ||
        zip_source_read(buffer, package.data(), zip_uint64_t(package.size())) != package.size())
        std::abort();
    zip_source_close(buffer);
    zip_source_free(buffer);
    return package;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> pieces = input.split('\0');
    const auto piece = [&pieces](int i) { return i < pieces.size() ? pieces[i] : QByteArray(); };
    const QString template_path = fuzz_file(QStringLiteral("parts.docx"),
                                            stored_package({{"[Content_Types].xml", content_types},
                                                            {"_rels/.rels", package_relationships},
                                                            {"word/document.xml", piece(0)},
                                                            {"word/_rels/document.xml.rels", document_relationships},
                                                            {"word/styles.xml", piece(1)},
                                                            {"word/header1.xml", piece(2)}}));
    GenerationPlaces places;
    places.template_path = template_path;
    places.output_dir = fuzz_folder().path();
    SettingValues values = setting_values(settings::builtin_settings());
    values.output_name = QStringLiteral("parts");
    RunControl control;
    control.jobs = 1; // the picture on this thread: no thread to start for each input
    // A body with placeholders is kept as the cover and filled.
    control.cover = {{{QStringLiteral("A"), QStringLiteral("値 & <値>")}, {QStringLiteral("工事名"), QString()}},
                     {QStringLiteral("B")}};
    SilentUi ui;
    QString current;
    try {
        // With a note, so that the lines under the caption are written too.
        const PhotoList photos(QStringList{fuzz_picture()}, QStringList{QStringLiteral("メモの一行目\n二行目")});
        generate_docx(photos, values, places, ui, current, Clock::system(), control);
    } catch (const Failure&) {
    }
    QFile::remove(fuzz_folder().filePath(QStringLiteral("parts.docx")));
    return 0;
}
