#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "settings/cover_store.h"

// The cover: a template whose body holds placeholders "{{NAME}}" keeps its
// body as the document's first page, each placeholder filled with the value
// of its name; the photos begin on the next page.

// A value for the placeholders of one name.
struct CoverItem {
    QString name;
    QString value;
    bool operator==(const CoverItem&) const = default;
};

// The values of a run: the window's remembered ones, or the stored ones with
// the command line's over them.
struct CoverValues {
    std::vector<CoverItem> items;
    // The names given for this run itself (--cover): those the template has
    // no placeholder for are named in the message, as a likely slip. The
    // window's remembered values of other templates are not.
    QStringList given;
};

// The items of the remembered entries, and the entries of items.
std::vector<CoverItem> cover_items_of(const std::vector<settings::CoverEntry>& entries);
std::vector<settings::CoverEntry> cover_entries_of(const std::vector<CoverItem>& items);

// The value of `name`: the last item of that name; nothing when none has it.
std::optional<QString> cover_value(const std::vector<CoverItem>& items, const QString& name);

// `items` with `over` put over them: an item of `over` replaces the item of
// its name in place, or comes after the others when its name is new.
std::vector<CoverItem> cover_items_over(std::vector<CoverItem> items, const std::vector<CoverItem>& over);

// The one message of a run whose template has `placeholders`: the names
// without a value, those whose value is empty (their places are left
// empty), and the given names the template has no placeholder for. Empty
// when there is nothing to say.
QString cover_message(const QStringList& placeholders, const CoverValues& values);
