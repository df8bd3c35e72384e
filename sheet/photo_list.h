#pragma once

#include <QString>
#include <QStringList>

#include "base/text.h"

// The photos of a run in list order, each with its note: what the window's
// list, a list file or the command line give a run and its preview.
struct PhotoList {
    QStringList paths;
    // The note of paths[i] is notes[i]: free text whose lines are separated
    // by "\n". A shorter list (an empty one above all) leaves the photos
    // after its end without notes.
    QStringList notes;

    PhotoList() = default;
    // Implicit on purpose: a list of paths alone is a list without notes.
    PhotoList(QStringList paths, QStringList notes = {}) : paths(std::move(paths)), notes(std::move(notes)) {}

    qsizetype size() const { return paths.size(); }
    bool isEmpty() const { return paths.isEmpty(); }
    const QString& operator[](qsizetype index) const { return paths[index]; }

    // The note of the photo at `index`; empty when it has none.
    QString note(qsizetype index) const { return index < notes.size() ? notes[index] : QString(); }
    // True when some photo has a note with text.
    bool has_notes() const
    {
        for (const QString& note : notes) {
            if (!is_blank(note))
                return true;
        }
        return false;
    }
};
