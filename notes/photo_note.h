#pragma once

#include <QString>
#include <vector>

// One entry of the photo list with its note. The path is as the user gave it
// (list entries are not normalised). The note is free text of any number of
// lines, separated by "\n"; it is empty until the user writes one or asks for
// the photos' own descriptions (fill_empty_notes).
struct NoteEntry {
    QString path;
    QString note;

    friend bool operator==(const NoteEntry&, const NoteEntry&) = default;
};

// `text` with its line breaks as notes keep them: "\r\n" and a lone "\r"
// become "\n". Nothing else changes.
QString note_text(const QString& text);

// The note that the photo at `path` brings itself: its own description
// (photo_description: XMP, EXIF, Windows' and IPTC texts, camera texts left
// out) with its line breaks as notes keep them; empty when it has none.
// Reads the file; never throws.
QString note_from_photo(const QString& path);

// Gives every entry whose note is empty or white space only the note its
// photo brings (note_from_photo); notes with text stay as they are, and so do
// entries whose photo brings none. Returns how many notes were filled.
int fill_empty_notes(std::vector<NoteEntry>& entries);
