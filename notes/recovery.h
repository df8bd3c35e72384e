#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "notes/photo_note.h"

// The copy of the list that the window keeps after every change of a note,
// so that a crash loses nothing: written atomically, removed when the window
// closes normally, so that finding one at the start means the last session
// ended without closing. Its form is the list file's (list_file.h) with
// "format": "zumoreka-recovery", every path absolute, and "list_file": the
// list file that the list came from or was last saved to.
//
// Every function takes the file's path: recovery_file_path() in the program,
// a folder of their own in tests. They use no shared state and may run on any
// thread; two writes to one file at once leave one of the two copies whole.

struct RecoveryCopy {
    std::vector<NoteEntry> entries;
    QString list_file; // empty when the list has no file

    friend bool operator==(const RecoveryCopy&, const RecoveryCopy&) = default;
};

// The file of the recovery copy, beside the user's settings
// (platform::recovery_file): on Windows
// %LOCALAPPDATA%\Velmoria\Zumoreka\recovery.json, elsewhere
// $XDG_CONFIG_HOME/Velmoria/Zumoreka-recovery.json. Empty when the system
// cannot tell.
QString recovery_file_path();

// Writes `copy` to `path`, creating its folder, through a temporary file that
// replaces the old copy only when complete and flushed to disk (QSaveFile).
// Throws ZumorekaError "復元用のファイル「PATH」を保存できません。" with the
// file system's text on the next line; the old copy is untouched then. An
// empty `path` (recovery_file_path() found no place) throws
// "復元用のファイルの置き場所が分かりません。".
void save_recovery(const RecoveryCopy& copy, const QString& path);

// The copy at `path`; empty when there is none (or `path` is empty). Throws ZumorekaError as
// open_list_file does, naming it "復元用のファイル", when it cannot be read,
// is damaged, or comes from a newer program.
std::optional<RecoveryCopy> read_recovery(const QString& path);

// Removes the copy at `path`, and leaves nothing when there is none. False
// when a file stays there.
bool remove_recovery(const QString& path);
