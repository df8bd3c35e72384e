#include "ui/image_list.h"

#include <algorithm>

#include "pictures/picture_formats.h"

const QStringList& image_ext_list()
{
    static const QStringList list = accepted_extensions();
    return list;
}

ImageList::ImageList() : selection_(&model_)
{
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
    model_.setStringList(all);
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
    after.reserve(before.size());
    std::vector<int> rows;
    for (size_t i = 0; i < order.size(); ++i) {
        after << before.at(order[i]);
        if (selected[size_t(order[i])])
            rows.push_back(int(i));
    }
    model_.setStringList(after);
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
        swap_rows(row - 1, row);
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
        swap_rows(*row, *row + 1);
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

void ImageList::swap_rows(int a, int b)
{
    const QModelIndex first = model_.index(a);
    const QModelIndex second = model_.index(b);
    const QVariant text = model_.data(first, Qt::DisplayRole);
    model_.setData(first, model_.data(second, Qt::DisplayRole));
    model_.setData(second, text);
}

void ImageList::select_rows(const std::vector<int>& rows)
{
    QItemSelection selection;
    for (int row : rows)
        selection.select(model_.index(row), model_.index(row));
    selection_.select(selection, QItemSelectionModel::ClearAndSelect);
}
