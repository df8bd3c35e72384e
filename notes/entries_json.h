#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <vector>

#include "notes/photo_note.h"

// The JSON documents that hold a list with its notes: the list file
// (list_file.h) and the recovery copy (recovery.h). Internal to notes/.
//
//   {
//     "format": "zumoreka-list",            the kind of file
//     "version": 1,                          the form of the file; see below
//     "entries": [ {"path": "photos/a.jpg", "note": "…"}, … ]
//   }
//
// Paths are stored with "/" between their parts. A reader takes a file whose
// version it knows and passes over members it does not know: a later program
// may add members without raising the version, and raises it only for a
// change that an older program would misread.

// The version that this program writes, and the highest that it reads.
inline constexpr int ENTRIES_JSON_VERSION = 1;

// The kind of a document, for its "format" member and for messages about it.
struct JsonKind {
    QString format; // "zumoreka-list"
    QString what;   // "リストファイル"
};

// The document of `entries` with `extra` members: each path relative to
// `base_folder` (an absolute folder) where that leaves the file system's root
// out, else absolute; with an empty `base_folder`, every path absolute.
QByteArray entries_json(const JsonKind& kind, const std::vector<NoteEntry>& entries, const QString& base_folder,
                        const QJsonObject& extra = {});

// The entries of a document, relative paths resolved against `base_folder`
// (an absolute folder), and the whole object in `object` when wanted. Throws
// ZumorekaError naming the file at `path`:
//   WHAT「PATH」は壊れているため開けません。 (and the JSON reader's text)
//   「PATH」はズモレカのWHATではありません。
//   WHAT「PATH」はこのズモレカより新しい版（N）で保存されたため開けません。ズモレカを新しくしてください。
std::vector<NoteEntry> read_entries_json(const JsonKind& kind, const QByteArray& bytes, const QString& base_folder,
                                         const QString& path, QJsonObject* object = nullptr);
