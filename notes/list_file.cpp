#include "notes/list_file.h"

#include <QFileInfo>

#include "notes/entries_json.h"
#include "notes/save_file.h"

namespace {

constexpr qint64 MAX_LIST_BYTES = qint64(64) << 20;

JsonKind list_kind()
{
    return {QStringLiteral("zumoreka-list"), QStringLiteral("リストファイル")};
}

QString folder_of(const QString& list_path)
{
    return QFileInfo(list_path).absolutePath();
}

} // namespace

QString list_file_dialog_filter()
{
    return QStringLiteral("ズモレカのリスト (*%1)").arg(QStringView(LIST_FILE_EXTENSION));
}

void save_list_file(const QString& list_path, const std::vector<NoteEntry>& entries)
{
    save_file_atomically(list_path, entries_json(list_kind(), entries, folder_of(list_path)),
                         QStringLiteral("リストファイル「%1」を保存できません。"));
}

std::vector<NoteEntry> open_list_file(const QString& list_path)
{
    const QByteArray bytes =
        read_small_file(list_path, MAX_LIST_BYTES, QStringLiteral("リストファイル「%1」を開けません。"),
                        QStringLiteral("リストファイル「%1」は大きすぎます（64 MB まで）。"));
    return read_entries_json(list_kind(), bytes, folder_of(list_path), list_path);
}
