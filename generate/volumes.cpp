#include "generate/volumes.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <utility>

#include "docx/document.h"

namespace {

// A name in `folder` that no file has: an invisible one, as a temporary file
// of the folder takes; empty when the folder takes no file.
QString unused_name(const QString& folder)
{
    QTemporaryFile file(folder + QStringLiteral("/.zumoreka-XXXXXX.tmp"));
    if (!file.open())
        return QString();
    return file.fileName(); // removed again when `file` goes
}

} // namespace

ZumorekaError locked_document(const QString& path)
{
    return ZumorekaError(QStringLiteral("ファイル「") + path +
                         QStringLiteral("」はロックされていたため、保存に失敗しました。"));
}

Volumes::~Volumes()
{
    for (const QString& temporary : temporaries_)
        QFile::remove(temporary);
}

void Volumes::save(docx::Document& document, const QString& folder, const QString& shown_path)
{
    const QString temporary = unused_name(folder);
    if (temporary.isEmpty())
        throw locked_document(shown_path);
    try {
        document.save(temporary);
    } catch (const docx::Error&) {
        throw locked_document(shown_path);
    }
    temporaries_.push_back(temporary);
}

void Volumes::put_in_place(const QStringList& paths, const QStringList& shown_paths)
{
    for (qsizetype k = 0; k < paths.size(); ++k) {
        const QFileInfo target(paths[k]);
        if (target.exists() && !target.isFile())
            throw locked_document(shown_paths[k]);
    }
    const QString folder = QFileInfo(paths.first()).path();
    std::vector<std::pair<QString, QString>> set_aside; // path, where it waits
    const auto bring_back = [&] {
        for (const auto& [path, waiting] : set_aside)
            QFile::rename(waiting, path);
    };
    for (qsizetype k = 0; k < paths.size(); ++k) {
        if (!QFileInfo::exists(paths[k]))
            continue;
        const QString waiting = unused_name(folder);
        if (waiting.isEmpty() || !QFile::rename(paths[k], waiting)) {
            bring_back();
            throw locked_document(shown_paths[k]);
        }
        set_aside.emplace_back(paths[k], waiting);
    }
    for (qsizetype k = 0; k < paths.size(); ++k) {
        if (!QFile::rename(temporaries_[std::size_t(k)], paths[k])) {
            for (qsizetype j = 0; j < k; ++j)
                QFile::rename(paths[j], temporaries_[std::size_t(j)]);
            bring_back();
            throw locked_document(shown_paths[k]);
        }
    }
    temporaries_.clear();
    for (const auto& [path, waiting] : set_aside)
        QFile::remove(waiting);
}
