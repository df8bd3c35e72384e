/*
 * Gives the tests in-memory zip handling through libzip, along with file, XML and validator
 * helpers. Archives travel as byte arrays: make_zip() packs a list of names and contents,
 * read_zip_bytes() unpacks one, and put_part() edits the list in between. with_field() instead
 * alters header bytes in place, to make archives whose headers disagree with their data. Zip
 * problems are recorded as non-fatal test failures, so the calling test runs on with whatever is
 * returned.
 */
#include "tests/support/package_helpers.h"

#include <tuple>
#include <zip.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace test_support {

// Names must be unique, since libzip refuses to add a second entry with the same name.
QByteArray make_zip(const std::vector<std::pair<QString, QByteArray>>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    // zip_close() gives up the archive's reference to the buffer; this extra one keeps the
    // finished bytes readable afterwards.
    zip_source_keep(buffer);
    for (const auto& [name, content] : entries) {
        // The source only points at the content, which libzip reads at zip_close(), so the entries
        // must stay alive until then.
        zip_source_t* source = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        EXPECT_GE(zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    EXPECT_EQ(zip_close(archive), 0);
    QByteArray bytes;
    zip_stat_t stat;
    zip_source_stat(buffer, &stat);
    bytes.resize(qsizetype(stat.size));
    zip_source_open(buffer);
    zip_source_read(buffer, bytes.data(), stat.size);
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

// Each entry has a local and a central header, and both are patched. The callback therefore runs
// twice and should not depend on earlier calls.
QByteArray with_field(QByteArray zip, const QString& name, int local_offset, int central_offset,
                      const std::function<quint32(quint32)>& change)
{
    // Zip numbers are little-endian: bytes 11 00 (hex) give 17, the length of "word/document.xml".
    // The casts keep bytes above 7F from turning negative.
    const auto u16 = [&zip](qsizetype at) { return quint16(quint8(zip[at])) | quint16(quint8(zip[at + 1])) << 8; };
    const auto patch = [&](qsizetype at) {
        quint32 value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | quint8(zip[at + i]);
        value = change(value);
        for (int i = 0; i < 4; ++i)
            zip[at + i] = char(value >> (8 * i) & 0xFF);
    };
    const QByteArray wanted = name.toUtf8();
    int patched = 0;
    // The tuples hold the offsets of the name length, the name and the field, counted from the
    // header's signature.
    for (const auto& [signature, name_length_at, name_at, field_at] :
         {std::tuple{QByteArray("PK\x03\x04"), 26, 30, local_offset},
          {QByteArray("PK\x01\x02"), 28, 46, central_offset}}) {
        // The signature may also turn up inside compressed data, so a hit counts only if the name
        // matches.
        for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 4)) {
            if (zip.mid(at + name_at, u16(at + name_length_at)) == wanted) {
                patch(at + field_at);
                ++patched;
            }
        }
    }
    EXPECT_EQ(patched, 2) << name.toStdString();
    return zip;
}

QByteArray with_wrong_crc(const QByteArray& zip, const QString& name)
{
    // Flipping one bit always gives a different checksum.
    return with_field(zip, name, 14, 16, [](quint32 crc) { return crc ^ 1; });
}

QByteArray with_stated_size(const QByteArray& zip, const QString& name, quint32 size)
{
    // Replaces the uncompressed size only; the data and the compressed size stay.
    return with_field(zip, name, 22, 24, [size](quint32) { return size; });
}

std::vector<ZipEntry> read_zip_bytes(const QByteArray& bytes)
{
    std::vector<ZipEntry> entries;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (archive == nullptr) {
        // After a failed open the source still belongs to the caller; after a successful one the
        // archive frees it.
        zip_source_free(source);
        ADD_FAILURE() << "not a zip";
        return entries;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        ZipEntry entry;
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        entry.name = QString::fromUtf8(stat.name);
        entry.compression = stat.comp_method;
        entry.crc = stat.crc;
        // Reads each entry twice, first the bytes as stored, then the decompressed content.
        for (bool compressed : {true, false}) {
            QByteArray& target = compressed ? entry.raw : entry.content;
            target.resize(qsizetype(compressed ? stat.comp_size : stat.size));
            zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), compressed ? ZIP_FL_COMPRESSED : 0);
            EXPECT_EQ(zip_fread(file, target.data(), zip_uint64_t(target.size())), target.size());
            zip_fclose(file);
        }
        entries.push_back(std::move(entry));
    }
    zip_discard(archive);
    return entries;
}

std::vector<ZipEntry> read_zip(const QString& path)
{
    return read_zip_bytes(read_file(path));
}

std::optional<ZipEntry> find_entry(const std::vector<ZipEntry>& entries, const QString& name)
{
    for (const ZipEntry& entry : entries) {
        if (entry.name == name)
            return entry;
    }
    return std::nullopt;
}

pugi::xml_document parse_xml(const QByteArray& xml)
{
    pugi::xml_document document;
    // A failed parse can leave a partial tree, so it is cleared and the caller gets an empty
    // document.
    if (!document.load_buffer(xml.constData(), size_t(xml.size())))
        document.reset();
    return document;
}

std::pair<int, QString> validate_docx(const QString& path)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VALIDATE_DOCX), QStringLiteral("--all"), path});
    // Waits up to two minutes. The result -1 also covers a process that never started.
    if (!process.waitForFinished(120000))
        return {-1, QStringLiteral("validate-docx did not finish")};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

QByteArray built_template()
{
    const QByteArray bytes = read_file(QStringLiteral(BINARY_DIR "/template.docx"));
    EXPECT_FALSE(bytes.isEmpty()) << "build/template.docx is missing";
    return bytes;
}

std::vector<std::pair<QString, QByteArray>> template_parts()
{
    std::vector<std::pair<QString, QByteArray>> parts;
    for (const ZipEntry& entry : read_zip_bytes(built_template()))
        parts.emplace_back(entry.name, entry.content);
    return parts;
}

// Replaces the first match in place, so names that were unique stay so, as make_zip() needs.
void put_part(std::vector<std::pair<QString, QByteArray>>& parts, const QString& name, const QByteArray& content)
{
    for (auto& part : parts) {
        if (part.first == name) {
            part.second = content;
            return;
        }
    }
    parts.emplace_back(name, content);
}

// An unreadable file and an empty one both give empty bytes.
QByteArray read_file(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList files_below(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // Directory order is not defined, so sorting makes lists comparable.
    files.sort();
    return files;
}

} // namespace test_support
