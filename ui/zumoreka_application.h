#pragma once

#include <array>
#include <memory>

#include <QFrame>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "base/cancellation.h"
#include "commands/settings_commands.h"
#include "generate/generate.h"
#include "settings/catalogue.h"
#include "ui/drop_queue.h"
#include "ui/image_list.h"
#include "ui/progress_dialog.h"

class NotesWindow;
class PagePreviewWindow;
class RecoveryWriter;
class QComboBox;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QListView;
class ImageListView;
class QPushButton;
class QScrollBar;

namespace platform {
class SettingsStore;
}

// The content of the main window: a frame that fills the top-level window
// `root`, lays out the controls and wires them to the settings commands, the
// image list with its preview, the drop queue and the progress dialog. Every
// operation runs on the GUI thread.
class ZumorekaApplication : public QFrame, private SettingsForm, private GenerationUi {
public:
    static constexpr int WIDTH = 620;
    static constexpr int HEIGHT = 460;
    static constexpr int PREVIEW_SIZE = 48;

    // Builds the window content in `root` (title, fixed size, icon) with the
    // settings that `store` holds, hands `arguments` (image paths) to the list
    // and, on a first run, shows the introductory box over the shown window.
    // `root` and `store` outlive this frame, which is a child of `root`.
    // `places` tells where the icon and the template are looked for, and
    // where documents go (the desktop folder when `output_dir` is empty).
    //
    // The list's notes are kept in a recovery copy at `recovery_path`
    // (recovery_file_path() when empty) after every change while the list has
    // notes, and the copy is removed when `root` closes. A copy found at the
    // start (the last session did not close) is offered back before the
    // arguments enter the list.
    ZumorekaApplication(QWidget& root, platform::SettingsStore& store, const GenerationPlaces& places,
                        const QStringList& arguments, const QString& recovery_path = QString());
    ~ZumorekaApplication() override;

    // The drop bridge: `dnd_notify` offers each path in order to the list,
    // a folder as the accepted pictures inside it (expand_paths), and then
    // the count label says how many a folder brought;
    // `drop_check` drains the drop queue into it and re-arms itself after
    // `dnd_interval` ms; `dnd_setup` opens the frame to drops and schedules the
    // first poll for when the event loop is next idle.
    void dnd_notify(const QStringList& paths);
    void drop_check() { drops_.drop_check(); }
    void dnd_setup();

    // Refreshes the delete button and the preview from the selection. The
    // preview itself is drawn when the event loop is next free, so that a
    // batch of inserts decodes only the picture that stays selected.
    void listbox_on_sel_change();

    void update_count();
    void insert(const QString& path);
    void commandAddFiles();
    void commandDeleteItems();
    void commandMoveUp();
    void commandMoveDown();
    // "フォルダーを追加…", "撮影日時順に並べ替え" (by the time "日時の種類" selects),
    // "ファイル名順に並べ替え", "逆順にする": the list's context menu.
    void commandAddFolder();
    void commandSortByTime();
    void commandSortByName();
    void commandReverse();
    QStringList get_file_list() const { return image_list_.file_list(); }

    // Opens (or raises) the window "メモ" with the cursor in its editor: the
    // list's "メモを書く…", F6, and a double click on an entry while it is open.
    void show_notes_window();
    // The notes window once opened, else null.
    NotesWindow* notes_window() const { return notes_window_; }
    // "写真の説明をメモに取り込む": the empty notes of the selected entries
    // (of all when none is selected) from the photos' own descriptions; a box
    // says how many.
    void commandFillNotes();
    // "メモを書き出す…": the notes as a CSV sheet, to a file the dialog names.
    void commandExportNotes();
    // "メモを読み込む…": notes from a CSV sheet, matched to the entries; a box
    // names the rows that matched none.
    void commandImportNotes();
    // "リストを保存…": the list with its notes as a list file. False when
    // nothing was saved (cancelled or failed).
    bool commandSaveList();
    // "リストを開く…": replaces the list by a list file's, after asking to
    // save notes not saved yet.
    void commandOpenList();
    // "表紙の項目…" (F7): the values of the template's cover placeholders,
    // remembered in the settings' key and used by every run.
    void commandCoverItems();
    // True when a note changed since the list was last saved to or opened
    // from a list file (or since the start).
    bool notes_unsaved() const { return notes_unsaved_; }
    // The list file that the list came from or was last saved to; empty when none.
    const QString& list_file() const { return list_file_; }
    // Waits until the recovery copy holds the list as it is now.
    void flush_recovery();

    // "docx生成" and "設定の初期化": the settings commands over this window.
    void commandOK();
    void commandResetSettings();
    void commandExit();

    // True when the settings key could not be opened at start.
    bool first_run() const { return first_run_; }
    const settings::Settings& settings() const { return settings_; }
    const QString& current_filename() const { return commands_.current_filename(); }

    // Opens (or raises) the window "ページのプレビュー" and draws it at once;
    // F5 and a double click on the preview call this too.
    void show_page_preview();
    // The page-preview window once opened, else null.
    PagePreviewWindow* page_preview() const { return page_preview_; }

    // Draws the preview now if one is due.
    void flush_preview();

    // The file dialog's pattern list: "*.jpg;*.jpeg;...".
    static QString filter();

    const QStringList& dropped() const { return drops_.dropped(); }
    int dnd_interval() const { return drops_.interval(); }
    ImageList& image_list() { return image_list_; }

protected:
    // The root window's close: asks to save notes not saved yet, and removes
    // the recovery copy when the window does close.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // SettingsForm: the commands read and write the combo texts in catalogue order.
    QString combo_text(std::size_t catalogue_index) const override;
    void set_combo_text(std::size_t catalogue_index, const QString& text) override;
    PhotoList file_list() const override { return image_list_.photo_list(); }
    // GenerationUi: the commands' and the run's boxes and progress.
    void show_error(const QString& title, const QString& text) override;
    void show_info(const QString& title, const QString& text) override;
    void progress(int done, int total) override;

    // The buttons that create_buttons makes and wire connects.
    struct Buttons {
        QPushButton* add = nullptr;      // "リストに追加..."
        QPushButton* up = nullptr;       // "↑"
        QPushButton* down = nullptr;     // "↓"
        QPushButton* generate = nullptr; // "docx生成"
        QPushButton* exit = nullptr;     // "終了"
        QPushButton* reset = nullptr;    // "設定の初期化"
    };
    void create_widgets();
    void create_setting_boxes();
    void create_texts_and_list();
    void raise_rows_beside_texts();
    Buttons create_buttons();
    void wire(const Buttons& buttons);
    // A label named `name` at (x, y), `chars` characters wide (0: as wide as its text).
    QLabel* add_label(const char* name, const QString& text, int x, int y, int chars = 0);
    // A button named `name` at (x, y), `chars` characters wide (0: its own width).
    QPushButton* add_button(const char* name, const QString& text, int x, int y, int chars);
    // A combo text or the list changed: the open page preview follows.
    void page_inputs_changed();
    void add_paths(const QStringList& paths);
    void list_reordered();
    void set_icon(const GenerationPlaces& places);
    // A note changed, or the list around notes: the recovery copy follows.
    void notes_changed();
    void keep_recovery_copy();
    void show_recovery_failure(const QString& text);
    // Offers the recovery copy of a session that did not close.
    void offer_recovery();
    // Asks whether to save notes not saved yet before they would be lost.
    // True when the caller may go on (saved, or not wanted).
    bool ask_to_save_notes(const QString& text);
    // Replaces the list by `entries` from the list file `file` (empty: none).
    void replace_list(const std::vector<NoteEntry>& entries, const QString& file);
    // The folder that the notes' and list's dialogs start in.
    QString list_dialog_folder() const;
    void show_preview();
    int char_width() const;

    QWidget& root_;
    platform::SettingsStore& store_;
    settings::Settings settings_;
    std::vector<CoverItem> cover_items_; // the cover's remembered values
    bool first_run_ = false;
    // The "キャンセル" of the progress dialog; the run sees it before each picture.
    Cancellation cancellation_;
    SettingsCommands commands_;
    ImageList image_list_;
    DropQueue drops_;
    ProgressDialog progress_;
    QTimer preview_timer_;
    GenerationPlaces places_;
    PagePreviewWindow* page_preview_ = nullptr; // a child window of root_
    NotesWindow* notes_window_ = nullptr;       // a child window of root_
    std::unique_ptr<RecoveryWriter> recovery_;
    bool recovery_kept_ = false; // a copy was written in this session and not removed since
    bool recovery_failure_shown_ = false;
    bool notes_unsaved_ = false;
    QString list_file_;
    // Selection changes made by the list operations themselves do not count
    // as the user's; each operation refreshes where it should.
    bool changing_list_ = false;
    // Runs `change` (a list operation) with changing_list_ set, and clears it
    // again however `change` ends.
    template <class Change> auto change_list(Change change)
    {
        changing_list_ = true;
        const struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{changing_list_};
        return change();
    }

    std::array<QComboBox*, settings::SETTING_COUNT> combos_{}; // by catalogue index
    QLabel* label_17 = nullptr;                                // the count
    QLabel* label_18 = nullptr;                                // the preview
    ImageListView* listbox_01 = nullptr;
    QScrollBar* vscrollbar = nullptr;
    QPushButton* button_03 = nullptr; // "選択を削除"
};
