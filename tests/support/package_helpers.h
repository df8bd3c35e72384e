#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <pugixml.hpp>
#include <utility>
#include <vector>

// Helpers shared by the tests that write and read DOCX packages. They use
// libzip directly, independently of the layer under test.
// Readable QStrings in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace test_support {

// One entry of a zip file as stored.
struct ZipEntry {
    QString name;
    int compression = 0; // ZIP_CM_STORE 0, ZIP_CM_DEFLATE 8
    unsigned long crc = 0;
    QByteArray raw;     // the stored (possibly compressed) bytes
    QByteArray content; // uncompressed
};

// A zip with the given entries, in order, deflated.
QByteArray make_zip(const std::vector<std::pair<QString, QByteArray>>& entries);

// `zip` with one 32-bit field of the entry `name` changed by `change`, in
// its local header and in its central directory record alike (the field's
// offset from the start of each record). Fails the test when the entry is not
// found once in each.
QByteArray with_field(QByteArray zip, const QString& name, int local_offset, int central_offset,
                      const std::function<quint32(quint32)>& change);
// The stored CRC-32 of `name` made wrong; the data stays as it was.
QByteArray with_wrong_crc(const QByteArray& zip, const QString& name);
// The stated uncompressed size of `name` replaced.
QByteArray with_stated_size(const QByteArray& zip, const QString& name, quint32 size);

// Every entry of the zip file at `path`, in order. Fails the test when the
// file is not a zip.
std::vector<ZipEntry> read_zip(const QString& path);
std::vector<ZipEntry> read_zip_bytes(const QByteArray& bytes);

// The entry named `name`, or nothing.
std::optional<ZipEntry> find_entry(const std::vector<ZipEntry>& entries, const QString& name);

// Parses XML; an empty document when it is not well-formed.
pugi::xml_document parse_xml(const QByteArray& xml);

// Runs the OOXML schema checker over every part; returns its exit status and output.
std::pair<int, QString> validate_docx(const QString& path);

// The template document the build makes.
QByteArray built_template();

// The parts of the built template, by name, to be varied and zipped again.
std::vector<std::pair<QString, QByteArray>> template_parts();

// `parts` with the content of `name` replaced (or added at the end).
void put_part(std::vector<std::pair<QString, QByteArray>>& parts, const QString& name, const QByteArray& content);

// Contents of a file; empty when it cannot be read.
QByteArray read_file(const QString& path);

// Files (not folders) below `folder`, relative, sorted.
QStringList files_below(const QString& folder);

} // namespace test_support
