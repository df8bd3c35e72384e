/*
 * Reads a zip package held in memory and writes a new one to disk, both through libzip. The
 * reading side checks the sizes of all entries and inflates each one while it is being
 * constructed, so later lookups and reads work on a package that has already passed. The writing
 * side registers entries that come from the source package, from memory or from files, and libzip
 * pulls their data only when the archive is closed. The source package and the entry list must
 * therefore stay alive until then. Failures on both sides leave as Error.
 */
#include "docx/zip_io.h"

#include <zip.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

#include "docx/document.h"

namespace docx::zip_io {

namespace {

zip_t* as_zip(void* handle)
{
    return static_cast<zip_t*>(handle);
}

// The returned QString is a copy, because libzip's text belongs to the error object and is gone
// after zip_error_fini.
QString zip_error_text(zip_error_t* error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

QString archive_error_text(zip_t* archive)
{
    return zip_error_text(zip_get_error(archive));
}

// Only ASCII letters change, so the bytes of multi-byte UTF-8 characters stay intact:
// "Word/Document.XML" becomes "word/document.xml". The index and the lookups must both go through
// this function to match.
QByteArray folded(QByteArray name)
{
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

bool is_xml_part(const QString& name)
{
    return name.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive) ||
           name.endsWith(QStringLiteral(".rels"), Qt::CaseInsensitive);
}

// The package being written, as a libzip source whose writes go to a
// QSaveFile: the target appears, complete, only at commit.
struct SaveSink {
    explicit SaveSink(const QString& path) : file(path) { zip_error_init(&error); }
    ~SaveSink() { zip_error_fini(&error); }

    QSaveFile file;
    zip_error_t error;
    QString failure; // the file system's own words, when it failed

    // Gives libzip the error code and keeps the first file system message, which a later failure
    // does not replace. The -1 lets a callback branch return the result directly.
    zip_int64_t fail(int code, const QString& text)
    {
        zip_error_set(&error, code, 0);
        if (failure.isEmpty())
            failure = text;
        return -1;
    }
};

// libzip drives the writing through this function: begin, then writes and seeks, then commit or
// rollback. A branch that returns -1 sets the error first, since libzip asks for it afterwards
// with ZIP_SOURCE_ERROR.
zip_int64_t sink_callback(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* sink = static_cast<SaveSink*>(userdata);
    switch (command) {
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
    case ZIP_SOURCE_STAT: {
        // Reported as an existing, empty archive; it is opened with ZIP_TRUNCATE.
        auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &sink->error);
        if (stat == nullptr)
            return -1;
        zip_stat_init(stat);
        stat->size = 0;
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    // There is nothing to read, so these only report success. FREE deletes nothing either, because
    // the sink is a local variable of write_archive.
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_READ:
    case ZIP_SOURCE_SEEK:
    case ZIP_SOURCE_TELL:
    case ZIP_SOURCE_REMOVE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_BEGIN_WRITE:
        if (!sink->file.open(QIODevice::WriteOnly))
            return sink->fail(ZIP_ER_OPEN, sink->file.errorString());
        return 0;
    case ZIP_SOURCE_WRITE: {
        const qint64 written = sink->file.write(static_cast<const char*>(data), static_cast<qint64>(length));
        // A short write counts as a failure too, for example on a full disk.
        if (written != static_cast<qint64>(length))
            return sink->fail(ZIP_ER_WRITE, sink->file.errorString());
        return written;
    }
    case ZIP_SOURCE_SEEK_WRITE: {
        // The data holds an offset and its origin, resolved here against the current position and
        // size: at position 100 of 500 bytes, -20 from the current position gives 80. A result
        // outside the file is refused with the error already set.
        const zip_int64_t offset =
            zip_source_seek_compute_offset(static_cast<zip_uint64_t>(sink->file.pos()),
                                           static_cast<zip_uint64_t>(sink->file.size()), data, length, &sink->error);
        if (offset < 0)
            return -1;
        if (!sink->file.seek(offset))
            return sink->fail(ZIP_ER_SEEK, sink->file.errorString());
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
        return sink->file.pos();
    case ZIP_SOURCE_COMMIT_WRITE:
        if (!sink->file.commit())
            return sink->fail(ZIP_ER_WRITE, sink->file.errorString());
        return 0;
    case ZIP_SOURCE_ROLLBACK_WRITE:
        // Without a commit the target keeps its former content, and the temporary file goes away
        // with the QSaveFile.
        sink->file.cancelWriting();
        return 0;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&sink->error, data, length);
    default:
        zip_error_set(&sink->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// A file on disk as a libzip source, read in small pieces at write time.
struct FileSource {
    // The size is taken before the file is opened, since libzip may ask for it with
    // ZIP_SOURCE_STAT first.
    explicit FileSource(const QString& path) : file(path), size(QFileInfo(path).size()) { zip_error_init(&error); }
    ~FileSource() { zip_error_fini(&error); }

    QFile file;
    qint64 size;
    zip_error_t error;
};

// The file is opened only when libzip starts reading the entry, so registering many files does not
// hold many handles open.
zip_int64_t file_callback(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* source = static_cast<FileSource*>(userdata);
    switch (command) {
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_READABLE;
    case ZIP_SOURCE_OPEN:
        if (!source->file.open(QIODevice::ReadOnly)) {
            zip_error_set(&source->error, ZIP_ER_OPEN, 0);
            return -1;
        }
        return 0;
    case ZIP_SOURCE_READ: {
        const qint64 got = source->file.read(static_cast<char*>(data), static_cast<qint64>(length));
        if (got < 0) {
            zip_error_set(&source->error, ZIP_ER_READ, 0);
            return -1;
        }
        return got;
    }
    case ZIP_SOURCE_CLOSE:
        source->file.close();
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &source->error);
        if (stat == nullptr)
            return -1;
        zip_stat_init(stat);
        stat->size = static_cast<zip_uint64_t>(source->size);
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
        // The context was allocated in add_entry and belongs to the libzip source, so it ends here
        // with it.
        delete source;
        return 0;
    default:
        zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// Adds one entry; returns false with libzip's error set on the archive.
bool add_entry(zip_t* archive, zip_t* source_archive, const OutputEntry& entry)
{
    zip_source_t* source = nullptr;
    switch (entry.kind) {
    case OutputEntry::Kind::copy:
        // Offset 0 and length -1: the compressed data is taken over as it is.
        source = zip_source_zip(archive, source_archive, static_cast<zip_uint64_t>(entry.source_index), 0, 0, -1);
        break;
    case OutputEntry::Kind::bytes:
        // The last argument 0 leaves the buffer with the caller: libzip neither copies nor frees
        // it, so entry.bytes must live unchanged until the archive is closed or discarded.
        source = zip_source_buffer(archive, entry.bytes.constData(), static_cast<zip_uint64_t>(entry.bytes.size()), 0);
        break;
    case OutputEntry::Kind::file: {
        auto* context = new FileSource(entry.file_path);
        source = zip_source_function(archive, file_callback, context);
        // No source exists that could send ZIP_SOURCE_FREE, so the context is deleted by hand.
        if (source == nullptr)
            delete context;
        break;
    }
    }
    if (source == nullptr)
        return false;
    const QByteArray name = entry.name.toUtf8();
    // On success the archive owns the source; on failure it is still ours to free, which also
    // deletes a FileSource. Without an overwrite flag, a name already in the archive makes this
    // fail.
    const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    // Files from disk are stored uncompressed. Copied entries keep the compression they had, and
    // entries from memory get libzip's default.
    if (entry.kind == OutputEntry::Kind::file)
        return zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) == 0;
    return true;
}

} // namespace

// libzip reads straight from the given bytes and no copy is kept here, so the caller must keep
// them alive and unchanged for as long as this object is used.
SourceArchive::SourceArchive(const QByteArray& bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    if (source != nullptr) {
        archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
        // The archive takes over the source only when opening succeeds.
        if (archive_ == nullptr)
            zip_source_free(source);
    }
    if (archive_ == nullptr) {
        const QString text = zip_error_text(&error);
        zip_error_fini(&error);
        throw Error(QStringLiteral("パッケージを読めません: %1").arg(text));
    }
    zip_error_fini(&error);

    try {
        // First what the directory states, so that a bomb is refused before
        // any inflating; then every entry inflated, which checks those statements.
        const long long count = entry_count();
        long long total = 0;
        for (long long i = 0; i < count; ++i) {
            total += stated_size(i);
            if (total > MAX_PACKAGE_BYTES)
                throw Error(QStringLiteral("パッケージを展開すると大きすぎます。"));
        }
        for (long long i = 0; i < count; ++i)
            stream(i, [](std::string_view) {});
        // Indexed from the end: of several names that differ only in case, the first is found.
        for (long long i = count - 1; i >= 0; --i) {
            // A later insert replaces an earlier one: with "A.xml" at 5 and "a.xml" at 2, 5 goes
            // in first and 2 then takes its place.
            const char* name = zip_get_name(as_zip(archive_), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
            if (name != nullptr)
                index_.insert(folded(QByteArray(name)), i);
        }
    } catch (...) {
        // The destructor does not run when the constructor throws, so the archive is released
        // here.
        zip_discard(as_zip(archive_));
        throw;
    }
}

SourceArchive::~SourceArchive()
{
    if (archive_ != nullptr)
        zip_discard(as_zip(archive_));
}

long long SourceArchive::entry_count() const
{
    return zip_get_num_entries(as_zip(archive_), 0);
}

QString SourceArchive::entry_name(long long index) const
{
    const char* name = zip_get_name(as_zip(archive_), static_cast<zip_uint64_t>(index), ZIP_FL_ENC_GUESS);
    return name == nullptr ? QString() : QString::fromUtf8(name);
}

// Leading slashes are dropped because part names start with one and zip entry names do not:
// "/word/Document.xml" looks up "word/document.xml".
std::optional<long long> SourceArchive::find(const QString& name) const
{
    QString bare = name;
    while (bare.startsWith(u'/'))
        bare.remove(0, 1);
    const auto found = index_.constFind(folded(bare.toUtf8()));
    if (found == index_.constEnd())
        return std::nullopt;
    return *found;
}

// Works from the directory alone, without inflating. It throws when the sizes are not stated or
// exceed the limits for the kind of part.
long long SourceArchive::stated_size(long long index) const
{
    zip_t* archive = as_zip(archive_);
    const QString name = entry_name(index);
    zip_stat_t stat;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
        !(stat.valid & ZIP_STAT_COMP_SIZE))
        throw Error(QStringLiteral("部品 %1 を読めません: %2").arg(name, archive_error_text(archive)));
    const bool xml = is_xml_part(name);
    const zip_uint64_t limit = static_cast<zip_uint64_t>(xml ? MAX_XML_PART_BYTES : MAX_PART_BYTES);
    if (stat.size > limit)
        throw Error(QStringLiteral("部品 %1 が大きすぎます。").arg(name));
    // Dividing the size avoids the overflow that multiplying the compressed size could cause. If
    // MAX_RATIO were 100, a part of 5,000,000 bytes would be refused at 50,000 compressed bytes
    // and pass at 50,001. A compressed size of 0 counts as 1, and small parts are exempt.
    if (xml && stat.size > static_cast<zip_uint64_t>(MIN_RATIO_CHECKED) &&
        stat.size / MAX_RATIO >= std::max<zip_uint64_t>(stat.comp_size, 1))
        throw Error(QStringLiteral("部品 %1 は圧縮率が高すぎます。").arg(name));
    return static_cast<long long>(stat.size);
}

// Pieces point into buffer_, which all calls share: consume must copy what it keeps and must not
// start another stream on this object. It may already have received pieces when damage is found
// and this throws.
void SourceArchive::stream(long long index, const std::function<void(std::string_view)>& consume) const
{
    zip_t* archive = as_zip(archive_);
    const QString name = entry_name(index);
    const auto size = static_cast<zip_uint64_t>(stated_size(index));
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    if (file == nullptr)
        throw Error(QStringLiteral("部品 %1 を読めません: %2").arg(name, archive_error_text(archive)));
    // Read past the stated size: libzip checks the CRC-32 only when it meets
    // the end of the data, and more data than stated is itself damage.
    if (buffer_.empty())
        buffer_.resize(64 * 1024);
    std::vector<char>& buffer = buffer_;
    zip_uint64_t total = 0;
    QString failure;
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer.data(), buffer.size());
        if (got < 0) {
            failure = zip_error_text(zip_file_get_error(file));
            break;
        }
        if (got == 0)
            break;
        total += static_cast<zip_uint64_t>(got);
        // Checked before the piece is handed on, so consume never gets more than the stated size.
        if (total > size) {
            failure = QStringLiteral("展開した大きさが記録と違います");
            break;
        }
        try {
            consume(std::string_view(buffer.data(), static_cast<size_t>(got)));
        } catch (...) {
            zip_fclose(file);
            throw;
        }
    }
    zip_fclose(file);
    if (failure.isEmpty() && total != size)
        failure = QStringLiteral("展開した大きさが記録と違います");
    if (!failure.isEmpty())
        throw Error(QStringLiteral("部品 %1 を読めません: %2").arg(name, failure));
}

QByteArray SourceArchive::read(long long index) const
{
    QByteArray data;
    stream(index, [&data](std::string_view piece) { data.append(piece.data(), static_cast<qsizetype>(piece.size())); });
    return data;
}

// The sink is declared first because libzip calls into it until the archive is closed or
// discarded, and both happen before it is destroyed.
void write_archive(const QString& path, const SourceArchive& source, const std::vector<OutputEntry>& entries)
{
    SaveSink sink(path);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* sink_source = zip_source_function_create(sink_callback, &sink, &error);
    zip_t* archive = nullptr;
    if (sink_source != nullptr) {
        archive = zip_open_from_source(sink_source, ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (archive == nullptr)
            zip_source_free(sink_source);
    }
    if (archive == nullptr) {
        const QString text = zip_error_text(&error);
        zip_error_fini(&error);
        throw Error(QStringLiteral("%1 に書き込めません: %2").arg(path, text));
    }
    zip_error_fini(&error);

    QString failure;
    for (const OutputEntry& entry : entries) {
        if (!add_entry(archive, as_zip(source.handle()), entry)) {
            failure = QStringLiteral("%1: %2").arg(entry.name, archive_error_text(archive));
            break;
        }
    }
    // Entry data is read and written only inside zip_close. When it fails the archive stays open,
    // so its error can still be read below before zip_discard frees it.
    if (failure.isEmpty() && zip_close(archive) == 0)
        return;
    // The file system's message is preferred, as it tells more than libzip's general code.
    if (failure.isEmpty())
        failure = sink.failure.isEmpty() ? archive_error_text(archive) : sink.failure;
    zip_discard(archive);
    throw Error(QStringLiteral("%1 に書き込めません: %2").arg(path, failure));
}

} // namespace docx::zip_io
