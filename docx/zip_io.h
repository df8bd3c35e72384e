#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

// libzip behind a narrow interface: a package read from memory, and a new
// package streamed through QSaveFile. Internal to the docx layer.
namespace docx::zip_io {

// What a package may inflate to. A template is a few hundred kilobytes of
// XML and some pictures; these bound the time and memory a hostile one costs.
inline constexpr long long MAX_PART_BYTES = 512LL * 1024 * 1024;
inline constexpr long long MAX_PACKAGE_BYTES = 1024LL * 1024 * 1024;
// Parts that may be parsed (XML): a tree costs several times the text.
inline constexpr long long MAX_XML_PART_BYTES = 64LL * 1024 * 1024;
// No XML part above MIN_RATIO_CHECKED bytes inflates to more than MAX_RATIO
// times its stored size; ordinary XML stays far below it.
inline constexpr long long MAX_RATIO = 200;
inline constexpr long long MIN_RATIO_CHECKED = 1024 * 1024;

// A read-only archive over bytes that the caller keeps alive.
class SourceArchive {
public:
    // Reads the directory and inflates every entry once, in pieces: an entry
    // whose CRC-32 or size does not match what is stored, or that breaks one
    // of the limits above, makes the package unreadable. Parts carried over
    // unchanged keep their stored bytes, so this is their only check.
    // Throws docx::Error.
    explicit SourceArchive(const QByteArray& bytes);
    ~SourceArchive();
    SourceArchive(const SourceArchive&) = delete;
    SourceArchive& operator=(const SourceArchive&) = delete;

    long long entry_count() const;
    QString entry_name(long long index) const;
    // Index of the entry named `name` (compared ignoring ASCII case, no
    // leading "/"); the first such entry when names repeat.
    std::optional<long long> find(const QString& name) const;
    // Uncompressed content. Throws docx::Error.
    QByteArray read(long long index) const;
    // Hands the uncompressed content to `consume` piece by piece, without
    // holding it whole. Throws docx::Error.
    void stream(long long index, const std::function<void(std::string_view)>& consume) const;

    void* handle() const { return archive_; }

private:
    // The entry's size as the directory states it. Throws docx::Error when
    // it breaks a limit.
    long long stated_size(long long index) const;

    void* archive_ = nullptr;
    QHash<QByteArray, long long> index_; // ASCII-lower-cased name → first entry
    mutable std::vector<char> buffer_;   // one piece of an entry being inflated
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
