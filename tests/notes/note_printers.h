#pragma once

#include <ostream>

#include "notes/photo_note.h"
#include "notes/recovery.h"

// Readable failures: entries and copies as their texts, not their bytes.
inline void PrintTo(const NoteEntry& entry, std::ostream* out)
{
    *out << "{\"" << entry.path.toStdString() << "\", \"" << entry.note.toStdString() << "\"}";
}

inline void PrintTo(const RecoveryCopy& copy, std::ostream* out)
{
    *out << "{list_file \"" << copy.list_file.toStdString() << "\", " << copy.entries.size() << " entries:";
    for (const NoteEntry& entry : copy.entries) {
        *out << ' ';
        PrintTo(entry, out);
    }
    *out << '}';
}
