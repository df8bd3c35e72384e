#pragma once

#include <functional>

class QDialog;
class QLabel;
class QProgressBar;
class QWidget;

// The dialog that counts the pictures while a generation run works: modal over
// `owner`, titled "ズモレカ", with the text "画像を処理しています… n / total",
// a bar and the button "キャンセル". The button, Esc and a close request from
// the title bar ask to cancel the run. It exists only while a run shows progress: `close` deletes it, so
// no dialog stays among the owner's children afterwards. GUI thread only.
class ProgressDialog {
public:
    // `owner` outlives this object; `width` is the dialog's fixed width in
    // pixels. `cancel` is called (on the GUI thread, inside show_progress)
    // each time the user asks to cancel; the dialog stays open meanwhile.
    ProgressDialog(QWidget& owner, int width, std::function<void()> cancel = {});
    ~ProgressDialog();
    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;

    // `done` of `total` pictures are finished: shows the dialog (making it on
    // first use) counting the next one, or closes it when `done >= total`.
    // Lets events run before it returns: paint events, timers and the
    // user's input to this dialog, while the modal dialog keeps input from
    // the rest of the program, since the run goes on inside the caller.
    void show_progress(int done, int total);

    // Hides and deletes the dialog; nothing happens when none is open.
    void close();

    bool is_open() const { return dialog_ != nullptr; }

private:
    QWidget& owner_;
    int width_;
    std::function<void()> cancel_;
    QDialog* dialog_ = nullptr; // a child of owner_ while open
    QLabel* text_ = nullptr;
    QProgressBar* bar_ = nullptr;
};
