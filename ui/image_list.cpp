#include "ui/image_list.h"

#include <algorithm>

#include "core/paths.h"
#include "core/picture_formats.h"

const QStringList& image_ext_list()
{
    static const QStringList list = accepted_extensions();
    return list;
}

bool is_accepted_image(const QString& path)
{
    return format_for_extension(file_extension(path).toLower()) != nullptr;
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
