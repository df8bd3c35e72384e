#pragma once

#include <QString>
#include <vector>

#include "notes/photo_note.h"

// The list with its notes as one file that the user saves and opens: a small
// JSON text (entries_json.h), {"format": "zumoreka-list", "version": 1,
// "entries": [{"path": …, "note": …}, …]}. A photo's path is stored relative
// to the list file's folder ("photos/a.jpg", "../Pictures/a.jpg") unless that
// way leads over the file system's root or to another drive, where it is
// stored absolute; so a folder moved or copied with its list keeps its
// photos, and so does a list moved alone beside photos elsewhere.

// The extension of list files, with its dot, and the file dialog's filter.
inline constexpr char16_t LIST_FILE_EXTENSION[] = u".zmlist";
QString list_file_dialog_filter(); // "ズモレカのリスト (*.zmlist)"

// Writes `entries` to `list_path` atomically (QSaveFile: the file is either
// the old one or the new one, whole). Throws ZumorekaError
// "リストファイル「PATH」を保存できません。" with the file system's text on the
// next line; an existing file is untouched then.
void save_list_file(const QString& list_path, const std::vector<NoteEntry>& entries);

// The entries of the list file at `list_path` (64 MiB at most), in their
// order, each path absolute with "/" between its parts; photos need not
// exist. Members that this program does not know are passed over. Throws
// ZumorekaError, and opens nothing, with one of ("PATH" is `list_path` in the
// system's form):
//   リストファイル「PATH」を開けません。 (and the file system's text)
//   リストファイル「PATH」は大きすぎます（64 MB まで）。
//   リストファイル「PATH」は壊れているため開けません。 (and the JSON reader's text)
//   「PATH」はズモレカのリストファイルではありません。
//   リストファイル「PATH」はこのズモレカより新しい版（N）で保存されたため開けません。ズモレカを新しくしてください。
std::vector<NoteEntry> open_list_file(const QString& list_path);
