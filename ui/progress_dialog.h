#pragma once

class QDialog;
class QLabel;
class QProgressBar;
class QWidget;

// The dialog that counts the pictures while a generation run works: modal over
// `owner`, titled "ズモレカ", with the text "画像を処理しています… n / total"
// and a bar. It exists only while a run shows progress: `close` deletes it, so
// no dialog stays among the owner's children afterwards. GUI thread only.
class ProgressDialog {
public:
    // `owner` outlives this object; `width` is the dialog's fixed width in pixels.
    ProgressDialog(QWidget& owner, int width);
    ~ProgressDialog();
    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;

    // `done` of `total` pictures are finished: shows the dialog (making it on
    // first use) counting the next one, or closes it when `done >= total`.
    // Lets paint events and timers run before it returns, but no user input,
    // since the run goes on inside the caller.
    void show_progress(int done, int total);

    // Hides and deletes the dialog; nothing happens when none is open.
    void close();

    bool is_open() const { return dialog_ != nullptr; }

private:
    QWidget& owner_;
    int width_;
    QDialog* dialog_ = nullptr; // a child of owner_ while open
    QLabel* text_ = nullptr;
    QProgressBar* bar_ = nullptr;
};
