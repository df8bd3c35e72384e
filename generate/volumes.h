#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "base/errors.h"

namespace docx {
class Document;
}

// The failure of a document that cannot be saved at `path`, as the user
// hears of it.
ZumorekaError locked_document(const QString& path);

// The volumes of a run saved so far, under temporary names in the output
// folder. They take their own names only together at the end (put_in_place);
// whatever has not taken its name is removed with this object, so a run that
// fails or is cancelled leaves no volume behind.
class Volumes {
public:
    Volumes() = default;
    ~Volumes();
    Volumes(const Volumes&) = delete;
    Volumes& operator=(const Volumes&) = delete;

    long long count() const { return static_cast<long long>(temporaries_.size()); }

    // Saves `document` as the next volume in `folder` (its separators "/").
    // Throws the locked-document failure naming `shown_path`, the volume's
    // path as the user knows it.
    void save(docx::Document& document, const QString& folder, const QString& shown_path);

    // Gives volume k the name `paths[k]` (separators "/"; `shown_paths[k]`
    // names it to the user), replacing a file of that name, all volumes or
    // none: files in the way are first set aside and come back when any
    // volume cannot take its name. Throws the locked-document failure
    // naming the first path that cannot be taken.
    void put_in_place(const QStringList& paths, const QStringList& shown_paths);

private:
    std::vector<QString> temporaries_;
};
