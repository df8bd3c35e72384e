#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// libzip behind a narrow interface: a package read from memory, and a new
// package streamed through QSaveFile. Internal to the docx layer.
namespace docx::zip_io {

// A read-only archive over bytes that the caller keeps alive.
class SourceArchive {
public:
    explicit SourceArchive(const QByteArray& bytes); // throws docx::Error
    ~SourceArchive();
    SourceArchive(const SourceArchive&) = delete;
    SourceArchive& operator=(const SourceArchive&) = delete;

    long long entry_count() const;
    QString entry_name(long long index) const;
    // Index of the entry named `name` (compared ignoring case, no leading "/").
    std::optional<long long> find(const QString& name) const;
    // Uncompressed content. Throws docx::Error.
    QByteArray read(long long index) const;

    void* handle() const { return archive_; }

private:
    void* archive_ = nullptr;
};

// One entry of the package being written.
struct OutputEntry {
    enum class Kind { copy, bytes, file };
    Kind kind = Kind::copy;
    QString name;
    long long source_index = -1; // copy: entry of the source archive, compressed data kept
    QByteArray bytes;            // bytes: deflated
    QString file_path;           // file: stored uncompressed, streamed from disk
};

// Writes the entries, in order, into `path` through QSaveFile.
// Throws docx::Error; `path` is then untouched.
void write_archive(const QString& path, const SourceArchive& source, const std::vector<OutputEntry>& entries);

} // namespace docx::zip_io
