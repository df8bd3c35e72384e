#include "ui/image_list.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "base/text.h"
#include "pictures/picture_formats.h"

const QStringList& image_ext_list()
{
    static const QStringList list = accepted_extensions();
    return list;
}

const QIcon& note_mark()
{
    static const QIcon mark = [] {
        // Drawn at twice the size, for screens with twice the pixels.
        constexpr int SIDE = 12;
        constexpr qreal SCALE = 2;
        QPixmap pixmap(int(SIDE * SCALE), int(SIDE * SCALE));
        pixmap.setDevicePixelRatio(SCALE);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPolygonF sheet({{1.5, 1.5}, {10.5, 1.5}, {10.5, 7.5}, {7.5, 10.5}, {1.5, 10.5}});
        painter.setPen(QPen(QColor(0x8a, 0x6d, 0x00), 1));
        painter.setBrush(QColor(0xff, 0xd8, 0x40));
        painter.drawPolygon(sheet);
        painter.drawLine(QPointF(3.5, 4.5), QPointF(8.5, 4.5));
        painter.drawLine(QPointF(3.5, 7), QPointF(6.5, 7));
        return QIcon(pixmap);
    }();
    return mark;
}

// ---- PhotoListModel ----

PhotoListModel::PhotoListModel(QObject* parent) : QStringListModel(parent)
{
    // Connected before anyone else: every reset gives its rows their notes
    // before other receivers hear of it.
    connect(this, &QAbstractItemModel::modelReset, this, [this] {
        notes_ = setting_entries_ ? next_notes_ : QStringList();
        notes_.resize(rowCount());
        next_notes_.clear();
    });
}

QVariant PhotoListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= notes_.size())
        return QStringListModel::data(index, role);
    const QString& note = notes_.at(index.row());
    switch (role) {
    case NOTE_ROLE:
        return note;
    case Qt::DecorationRole:
        return !is_blank(note) ? QVariant(note_mark()) : QVariant();
    case Qt::ToolTipRole:
        return !is_blank(note) ? QVariant(note) : QVariant();
    default:
        return QStringListModel::data(index, role);
    }
}

bool PhotoListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != NOTE_ROLE)
        return QStringListModel::setData(index, value, role);
    if (!index.isValid() || index.row() >= notes_.size())
        return false;
    set_note({index.row()}, value.toString());
    return true;
}

bool PhotoListModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (count < 1 || row < 0 || row > rowCount(parent) || parent.isValid())
        return false;
    // The notes move first, so that those who hear of the new rows read them right.
    notes_.insert(row, count, QString());
    if (QStringListModel::insertRows(row, count, parent))
        return true;
    notes_.remove(row, count);
    return false;
}

bool PhotoListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (count <= 0 || row < 0 || row + count > rowCount(parent) || parent.isValid())
        return false;
    const QStringList removed = notes_.mid(row, count);
    notes_.remove(row, count);
    if (QStringListModel::removeRows(row, count, parent))
        return true;
    for (qsizetype i = 0; i < removed.size(); ++i)
        notes_.insert(row + i, removed.at(i));
    return false;
}

bool PhotoListModel::moveRows(const QModelIndex& source_parent, int source_row, int count,
                              const QModelIndex& destination_parent, int destination_child)
{
    // The notes move first, so that those who hear of the move read them
    // right; they move back when the model refuses the move.
    const QStringList before = notes_;
    if (count > 0 && source_row >= 0 && source_row + count <= notes_.size() && destination_child >= 0 &&
        destination_child <= notes_.size() &&
        (destination_child < source_row || destination_child > source_row + count)) {
        const QStringList moved = notes_.mid(source_row, count);
        notes_.remove(source_row, count);
        const int at = destination_child > source_row ? destination_child - count : destination_child;
        for (qsizetype i = 0; i < moved.size(); ++i)
            notes_.insert(at + i, moved.at(i));
    }
    if (QStringListModel::moveRows(source_parent, source_row, count, destination_parent, destination_child))
        return true;
    notes_ = before;
    return false;
}

void PhotoListModel::sort(int column, Qt::SortOrder order)
{
    (void)column;
    const QStringList paths = stringList();
    std::vector<qsizetype> rows(size_t(paths.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = qsizetype(i);
    std::stable_sort(rows.begin(), rows.end(), [&](qsizetype a, qsizetype b) {
        const int compared = paths.at(a).localeAwareCompare(paths.at(b));
        return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
    });
    QStringList sorted_paths;
    QStringList sorted_notes;
    for (qsizetype row : rows) {
        sorted_paths << paths.at(row);
        sorted_notes << notes_.value(row);
    }
    set_entries(sorted_paths, sorted_notes);
}

void PhotoListModel::set_entries(const QStringList& paths, const QStringList& notes)
{
    next_notes_ = notes;
    setting_entries_ = true;
    setStringList(paths);
    setting_entries_ = false;
}

namespace {

// Gives each of `rows` (valid rows of `notes`) the note `note_of(row)`. The
// first and last rows whose note changed; first > last when none did.
template <typename NoteOf>
std::pair<int, int> store_notes(QStringList& notes, const std::vector<int>& rows, const NoteOf& note_of)
{
    int first = int(notes.size());
    int last = -1;
    for (int row : rows) {
        const QString note = note_of(row);
        if (notes.at(row) == note)
            continue;
        notes[row] = note;
        first = std::min(first, row);
        last = std::max(last, row);
    }
    return {first, last};
}

} // namespace

void PhotoListModel::set_note(const std::vector<int>& rows, const QString& note)
{
    std::vector<int> valid;
    for (int row : rows) {
        if (row >= 0 && row < notes_.size())
            valid.push_back(row);
    }
    const auto [first, last] = store_notes(notes_, valid, [&](int) { return note; });
    if (last >= 0)
        notes_changed(first, last);
}

void PhotoListModel::set_notes(const QStringList& notes)
{
    std::vector<int> rows(std::size_t(notes_.size()));
    std::iota(rows.begin(), rows.end(), 0);
    const auto [first, last] = store_notes(notes_, rows, [&](int row) { return notes.value(row); });
    if (last >= 0)
        notes_changed(first, last);
}

void PhotoListModel::swap_rows(int a, int b)
{
    if (a > b)
        std::swap(a, b);
    if (a == b || a < 0 || b >= rowCount())
        return;
    // The lower row goes to the place of the upper one, taking its note; the
    // rows between move up by one (none when they are neighbours).
    moveRows(QModelIndex(), b, 1, QModelIndex(), a);
    if (b - a > 1)
        moveRows(QModelIndex(), a + 1, 1, QModelIndex(), b + 1);
}

void PhotoListModel::notes_changed(int first, int last)
{
    emit dataChanged(index(first), index(last), {NOTE_ROLE, Qt::DecorationRole, Qt::ToolTipRole});
}

// ---- ImageList ----

ImageList::ImageList() : selection_(&model_)
{
}

std::vector<NoteEntry> ImageList::entries() const
{
    const QStringList paths = model_.stringList();
    std::vector<NoteEntry> entries;
    entries.reserve(size_t(paths.size()));
    for (qsizetype row = 0; row < paths.size(); ++row)
        entries.push_back({paths.at(row), model_.notes().value(row)});
    return entries;
}

void ImageList::set_entries(const std::vector<NoteEntry>& entries)
{
    selection_.clearSelection();
    QStringList paths;
    QStringList notes;
    for (const NoteEntry& entry : entries) {
        paths << entry.path;
        notes << note_text(entry.note);
    }
    model_.set_entries(paths, notes);
}

void ImageList::set_note(const std::vector<int>& rows, const QString& note)
{
    model_.set_note(rows, note_text(note));
}

void ImageList::set_notes(const std::vector<NoteEntry>& entries)
{
    QStringList notes = model_.notes();
    for (size_t row = 0; row < entries.size() && qsizetype(row) < notes.size(); ++row)
        notes[qsizetype(row)] = note_text(entries[row].note);
    model_.set_notes(notes);
}

std::vector<int> ImageList::selected_rows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : selection_.selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool ImageList::insert(const QString& path)
{
    selection_.clearSelection();
    if (!is_accepted_image(path))
        return false;
    const int row = model_.rowCount();
    model_.insertRows(row, 1);
    const QModelIndex index = model_.index(row);
    model_.setData(index, path);
    selection_.select(index, QItemSelectionModel::ClearAndSelect);
    return true;
}

int ImageList::append(const QStringList& paths)
{
    if (paths.isEmpty())
        return 0;
    selection_.clearSelection();
    QStringList accepted;
    for (const QString& path : paths) {
        if (is_accepted_image(path))
            accepted << path;
    }
    if (accepted.isEmpty())
        return 0;
    QStringList all = model_.stringList();
    all += accepted;
    model_.set_entries(all, model_.notes());
    // A path turned away last leaves nothing selected, as its insert would.
    if (is_accepted_image(paths.last()))
        selection_.select(model_.index(int(all.size()) - 1), QItemSelectionModel::ClearAndSelect);
    return int(accepted.size());
}

void ImageList::reorder(const std::vector<qsizetype>& order)
{
    const QStringList before = model_.stringList();
    if (order.size() != size_t(before.size()))
        return;
    std::vector<bool> selected(order.size(), false);
    for (int row : selected_rows())
        selected[size_t(row)] = true;
    QStringList after;
    QStringList notes;
    after.reserve(before.size());
    notes.reserve(before.size());
    std::vector<int> rows;
    for (size_t i = 0; i < order.size(); ++i) {
        after << before.at(order[i]);
        notes << model_.notes().value(order[i]);
        if (selected[size_t(order[i])])
            rows.push_back(int(i));
    }
    model_.set_entries(after, notes);
    select_rows(rows);
}

void ImageList::reverse()
{
    std::vector<qsizetype> order(static_cast<size_t>(count()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qsizetype(order.size() - 1 - i);
    reorder(order);
}

void ImageList::move_selected_to(int row)
{
    const std::vector<int> rows = selected_rows();
    if (rows.empty())
        return;
    row = std::clamp(row, 0, count());
    std::vector<bool> selected(size_t(count()), false);
    for (int r : rows)
        selected[size_t(r)] = true;
    std::vector<qsizetype> order;
    order.reserve(size_t(count()));
    auto put_moved = [&] {
        for (int r : rows)
            order.push_back(r);
    };
    for (int r = 0; r < count(); ++r) {
        if (r == row)
            put_moved();
        if (!selected[size_t(r)])
            order.push_back(r);
    }
    if (row >= count())
        put_moved();
    reorder(order);
}

void ImageList::delete_selected()
{
    std::vector<int> rows = selected_rows();
    selection_.clearSelection();
    // From the highest index down, so that no removal moves a row still to go.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        model_.removeRows(*row, 1);
}

void ImageList::move_up()
{
    std::vector<int> rows = selected_rows();
    if (rows.empty() || rows.front() == 0)
        return;
    for (int& row : rows) {
        model_.swap_rows(row - 1, row);
        --row;
    }
    select_rows(rows);
}

void ImageList::move_down()
{
    std::vector<int> rows = selected_rows();
    if (rows.empty() || rows.back() == model_.rowCount() - 1)
        return;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        model_.swap_rows(*row, *row + 1);
        ++*row;
    }
    select_rows(rows);
}

QString ImageList::total_number() const
{
    if (model_.rowCount() == 0)
        return {};
    return QStringLiteral("全部で%1個").arg(model_.rowCount());
}

QString ImageList::total_number_with_added(int added) const
{
    return total_number() + QStringLiteral("（%1個追加）").arg(added);
}

void ImageList::select_rows(const std::vector<int>& rows)
{
    QItemSelection selection;
    for (int row : rows)
        selection.select(model_.index(row), model_.index(row));
    selection_.select(selection, QItemSelectionModel::ClearAndSelect);
}
