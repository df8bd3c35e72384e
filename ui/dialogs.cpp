#include "ui/dialogs.h"

#include <utility>

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

bool Dialogs::answering = false;
std::deque<QStringList> Dialogs::next_file_names;
std::deque<int> Dialogs::next_answers;
std::vector<Dialogs::Box> Dialogs::boxes;
std::vector<Dialogs::FileRequest> Dialogs::file_requests;

void Dialogs::information(QWidget* parent, const QString& title, const QString& text)
{
    if (answering) {
        boxes.push_back({Kind::Information, title, text, parent && parent->window()->isVisible(), {}});
        return;
    }
    QMessageBox::information(parent, title, text);
}

void Dialogs::error(QWidget* parent, const QString& title, const QString& text)
{
    if (answering) {
        boxes.push_back({Kind::Error, title, text, parent && parent->window()->isVisible(), {}});
        return;
    }
    QMessageBox::critical(parent, title, text);
}

int Dialogs::question(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons,
                      int escape)
{
    if (answering) {
        boxes.push_back({Kind::Question, title, text, parent && parent->window()->isVisible(), buttons});
        if (next_answers.empty())
            return escape;
        const int answer = next_answers.front();
        next_answers.pop_front();
        return answer;
    }
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    std::vector<QPushButton*> pushed;
    for (const QString& button : buttons)
        pushed.push_back(box.addButton(button, QMessageBox::ActionRole));
    if (!pushed.empty())
        box.setDefaultButton(pushed.front());
    if (escape >= 0 && size_t(escape) < pushed.size())
        box.setEscapeButton(pushed[size_t(escape)]);
    box.exec();
    for (size_t i = 0; i < pushed.size(); ++i) {
        if (box.clickedButton() == pushed[i])
            return int(i);
    }
    return escape;
}

QString Dialogs::next_file_name(const QString& title, const QString& folder, const QStringList& filters)
{
    file_requests.push_back({title, folder, filters});
    if (next_file_names.empty())
        return {};
    const QStringList answer = next_file_names.front();
    next_file_names.pop_front();
    return answer.value(0);
}

QString Dialogs::open_file_name(QWidget* parent, const QString& title, const QString& folder,
                                const QStringList& filters)
{
    if (answering)
        return next_file_name(title, folder, filters);
    return QFileDialog::getOpenFileName(parent, title, folder, filters.join(QStringLiteral(";;")));
}

QString Dialogs::save_file_name(QWidget* parent, const QString& title, const QString& path, const QStringList& filters)
{
    if (answering)
        return next_file_name(title, path, filters);
    return QFileDialog::getSaveFileName(parent, title, path, filters.join(QStringLiteral(";;")));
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
    next_answers.clear();
    boxes.clear();
    file_requests.clear();
}

void Dialogs::set_next_file_names(const QStringList& paths)
{
    next_file_names.push_back(paths);
}

void Dialogs::set_next_answer(int button)
{
    next_answers.push_back(button);
}

std::vector<Dialogs::Box> Dialogs::take_boxes()
{
    return std::exchange(boxes, {});
}

std::vector<Dialogs::FileRequest> Dialogs::take_file_requests()
{
    return std::exchange(file_requests, {});
}
