#include "ui/dialogs.h"

#include <utility>

#include <QFileDialog>
#include <QMessageBox>

bool Dialogs::answering = false;
std::deque<QStringList> Dialogs::next_file_names;
std::vector<Dialogs::Box> Dialogs::boxes;
std::vector<Dialogs::FileRequest> Dialogs::file_requests;

void Dialogs::information(QWidget* parent, const QString& title, const QString& text)
{
    if (answering) {
        boxes.push_back({Kind::Information, title, text, parent && parent->window()->isVisible()});
        return;
    }
    QMessageBox::information(parent, title, text);
}

void Dialogs::error(QWidget* parent, const QString& title, const QString& text)
{
    if (answering) {
        boxes.push_back({Kind::Error, title, text, parent && parent->window()->isVisible()});
        return;
    }
    QMessageBox::critical(parent, title, text);
}

QStringList Dialogs::open_file_names(QWidget* parent, const QString& title, const QString& folder,
                                     const QStringList& filters)
{
    if (answering) {
        file_requests.push_back({title, folder, filters});
        if (next_file_names.empty())
            return {};
        QStringList answer = next_file_names.front();
        next_file_names.pop_front();
        return answer;
    }
    return QFileDialog::getOpenFileNames(parent, title, folder, filters.join(QStringLiteral(";;")));
}

QString Dialogs::existing_directory(QWidget* parent, const QString& title, const QString& folder)
{
    if (answering) {
        file_requests.push_back({title, folder, {}});
        if (next_file_names.empty())
            return {};
        const QStringList answer = next_file_names.front();
        next_file_names.pop_front();
        return answer.value(0);
    }
    return QFileDialog::getExistingDirectory(parent, title, folder);
}

void Dialogs::answer_in_tests(bool on)
{
    answering = on;
    next_file_names.clear();
    boxes.clear();
    file_requests.clear();
}

void Dialogs::set_next_file_names(const QStringList& paths)
{
    next_file_names.push_back(paths);
}

std::vector<Dialogs::Box> Dialogs::take_boxes()
{
    return std::exchange(boxes, {});
}

std::vector<Dialogs::FileRequest> Dialogs::take_file_requests()
{
    return std::exchange(file_requests, {});
}
