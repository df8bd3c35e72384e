#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <vector>

class ImageList;
class QLabel;
class QPlainTextEdit;

// The window "メモ" beside the main one: the file name, a small picture and
// the note of the photo selected in the main list, in an editor whose every
// keystroke goes into the list at once. With several entries selected, what
// is written goes to all of them; with none, the editor is disabled and a
// hint says what to do. Ctrl+Enter goes to the next photo's note and
// Ctrl+Shift+Enter to the previous one, moving the main list's selection, so
// that a whole list is written without the mouse.
//
// The picture is decoded on a worker thread (load_preview at the size shown)
// and drawn when it comes; a photo selected in the meantime wins, and a photo
// that cannot be read leaves the picture empty. The window follows the list
// through its models; it holds no notes of its own.
class NotesWindow : public QWidget {
public:
    static constexpr int PICTURE_SIDE = 240; // pixels, the longer side

    // `list` outlives the window.
    NotesWindow(ImageList& list, QWidget* parent = nullptr);

    // Ctrl+Enter and Ctrl+Shift+Enter: selects the entry after the last
    // selected one (before the first) alone and puts the cursor at the end of
    // its note. At the end (start) of the list, or with nothing selected,
    // nothing moves.
    void show_next();
    void show_previous();

    // Puts the keyboard focus into the editor, the cursor at the end.
    void focus_editor();

    // What the window shows, for tests and the screenshot.
    QString file_name_text() const;
    QString hint_text() const;
    QPlainTextEdit* editor() const { return editor_; }
    // The picture drawn for the shown photo; null while it is being decoded
    // or when it cannot be read.
    QImage picture() const { return picture_image_; }
    bool picture_pending() const { return !loading_path_.isEmpty(); }

private:
    // Fills the window from the selection and the notes.
    void follow_selection();
    void follow_notes(int first, int last);
    void note_typed();
    void move_by(int step);
    void request_picture(const QString& path);
    void start_decoding(const QString& path);
    void picture_loaded(const QString& path, const QImage& image);
    bool eventFilter(QObject* watched, QEvent* event) override;

    ImageList& list_;
    // The rows that the editor writes to: the selected rows when it was filled.
    std::vector<int> rows_;
    // Set while the window itself puts a note into the editor: not a keystroke.
    bool filling_ = false;
    // Set while the editor's text goes into the list.
    bool typing_ = false;
    QString picture_path_; // the photo whose picture is shown or wanted
    QString loading_path_; // the photo being decoded; empty when none is
    QImage picture_image_;

    QLabel* name_ = nullptr;
    QLabel* picture_ = nullptr;
    QLabel* hint_ = nullptr;
    QPlainTextEdit* editor_ = nullptr;
};
