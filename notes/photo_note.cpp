#include "notes/photo_note.h"

#include "base/text.h"
#include "pictures/photo_description.h"

QString note_text(const QString& text)
{
    if (!text.contains(u'\r'))
        return text;
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    return lines;
}

QString note_from_photo(const QString& path)
{
    return note_text(photo_description(path));
}

int fill_empty_notes(std::vector<NoteEntry>& entries)
{
    int filled = 0;
    for (NoteEntry& entry : entries) {
        if (!is_blank(entry.note))
            continue;
        if (QString note = note_from_photo(entry.path); !note.isEmpty()) {
            entry.note = std::move(note);
            ++filled;
        }
    }
    return filled;
}
