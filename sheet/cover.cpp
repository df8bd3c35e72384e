#include "sheet/cover.h"

#include <algorithm>

#include "base/text.h"

std::vector<CoverItem> cover_items_of(const std::vector<settings::CoverEntry>& entries)
{
    std::vector<CoverItem> items;
    items.reserve(entries.size());
    for (const settings::CoverEntry& entry : entries)
        items.push_back({QString::fromStdString(entry.name), QString::fromStdString(entry.value)});
    return items;
}

std::vector<settings::CoverEntry> cover_entries_of(const std::vector<CoverItem>& items)
{
    std::vector<settings::CoverEntry> entries;
    entries.reserve(items.size());
    for (const CoverItem& item : items)
        entries.push_back({item.name.toStdString(), item.value.toStdString()});
    return entries;
}

std::optional<QString> cover_value(const std::vector<CoverItem>& items, const QString& name)
{
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (it->name == name)
            return it->value;
    }
    return std::nullopt;
}

std::vector<CoverItem> cover_items_over(std::vector<CoverItem> items, const std::vector<CoverItem>& over)
{
    for (const CoverItem& item : over) {
        auto same = std::find_if(items.begin(), items.end(), [&](const CoverItem& old) { return old.name == item.name; });
        if (same != items.end())
            same->value = item.value;
        else
            items.push_back(item);
    }
    return items;
}

QString cover_message(const QStringList& placeholders, const CoverValues& values)
{
    QStringList without_value;
    QStringList empty;
    for (const QString& name : placeholders) {
        const std::optional<QString> value = cover_value(values.items, name);
        if (!value)
            without_value << name;
        else if (is_blank(*value))
            empty << name;
    }
    QStringList unused;
    for (const QString& name : values.given) {
        if (!placeholders.contains(name) && !unused.contains(name))
            unused << name;
    }
    QStringList lines;
    if (!without_value.isEmpty() || !empty.isEmpty()) {
        lines << QStringLiteral("表紙の次の項目は空のままにしました。");
        const auto list = [&lines](const QString& what, const QStringList& names) {
            if (!names.isEmpty())
                lines << QStringLiteral("・%1（%2 件）: %3").arg(what).arg(names.size()).arg(names.join(u'、'));
        };
        list(QStringLiteral("値のない項目"), without_value);
        list(QStringLiteral("値が空の項目"), empty);
    }
    if (!unused.isEmpty())
        lines << QStringLiteral("ひな形の表紙にない項目の値は使いませんでした（%1 件）: %2")
                     .arg(unused.size())
                     .arg(unused.join(u'、'));
    return lines.join(u'\n');
}
