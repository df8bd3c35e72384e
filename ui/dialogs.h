#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

class QWidget;

// Every message box and file dialog of the window goes through here, so that
// tests can answer them without a modal loop. Outside tests each call shows
// the real, modal dialog and returns when the user closed it.
class Dialogs {
public:
    enum class Kind { Information, Error, Question };

    struct Box {
        Kind kind;
        QString title;
        QString text;
        bool over_visible_window; // the parent window was on screen when the box came
        QStringList buttons;      // a question's buttons, in the order shown
    };

    struct FileRequest {
        QString title;
        QString folder;
        QStringList filters; // in Qt's form "name (*.a *.b)", in the order offered
    };

    // A modal box with one OK button.
    static void information(QWidget* parent, const QString& title, const QString& text);
    static void error(QWidget* parent, const QString& title, const QString& text);

    // A modal question with `buttons` (their texts, in the order shown; the
    // first is the default). Returns the index of the button chosen, `escape`
    // when the box was closed otherwise (Esc, the title bar).
    static int question(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons,
                        int escape);

    // A file-open dialog with multiple selection. Returns the chosen paths in
    // the dialog's order; an empty list when it was cancelled.
    static QStringList open_file_names(QWidget* parent, const QString& title, const QString& folder,
                                       const QStringList& filters);

    // A file-open dialog for one file. Returns its path; empty when it was
    // cancelled. Answered and recorded in tests like open_file_names (the
    // first path of the queued answer).
    static QString open_file_name(QWidget* parent, const QString& title, const QString& folder,
                                  const QStringList& filters);

    // A file-save dialog, starting at `path` (a folder or a suggested file).
    // Returns the chosen path as the dialog gives it; empty when it was
    // cancelled. Answered and recorded in tests like open_file_name.
    static QString save_file_name(QWidget* parent, const QString& title, const QString& path,
                                  const QStringList& filters);

    // A folder dialog. Returns the chosen folder; empty when it was cancelled.
    // In tests it is answered and recorded like a file dialog (no filters),
    // with the first path of the queued answer.
    static QString existing_directory(QWidget* parent, const QString& title, const QString& folder);

    // Test seam. While answering is on, no dialog is shown: boxes are recorded
    // and file dialogs return the queued answers in turn (cancelled when none
    // is left) and are recorded as well; questions return the queued button
    // indexes in turn (their `escape` when none is left).
    static void answer_in_tests(bool on);
    static void set_next_file_names(const QStringList& paths);
    static void set_next_answer(int button);
    static std::vector<Box> take_boxes();
    static std::vector<FileRequest> take_file_requests();

private:
    static bool answering;
    static QString next_file_name(const QString& title, const QString& folder, const QStringList& filters);

    static std::deque<QStringList> next_file_names;
    static std::deque<int> next_answers;
    static std::vector<Box> boxes;
    static std::vector<FileRequest> file_requests;
};
