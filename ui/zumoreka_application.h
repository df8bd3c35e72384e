#pragma once

#include <memory>
#include <vector>

#include <QFrame>
#include <QString>
#include <QStringList>

#include "base/cancellation.h"
#include "commands/settings_commands.h"
#include "generate/generate.h"
#include "settings/catalogue.h"
#include "ui/drop_queue.h"
#include "ui/list_panel.h"
#include "ui/list_session.h"
#include "ui/progress_dialog.h"
#include "ui/settings_panel.h"

class NotesWindow;
class PagePreviewWindow;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;

namespace platform {
class SettingsStore;
}

// The content of the main window: a frame that fills the top-level window
// `root` and wires its parts together. The settings panel (the boxes built
// from the catalogue) is the form of the settings commands; the list panel
// holds the list with its count, its small preview and its commands; the
// list session keeps what outlives the widgets (the list file, the unsaved
// notes, the recovery copy). Besides them: the drop queue, the progress
// dialog, the windows "メモ" and "ページのプレビュー", and the cover's values.
// Every operation runs on the GUI thread.
class ZumorekaApplication : public QFrame, private GenerationUi {
public:
    static constexpr int WIDTH = 620;
    static constexpr int HEIGHT = 460;
    static constexpr int PREVIEW_SIZE = ListPanel::PREVIEW_SIZE;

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

    // The parts.
    SettingsPanel& settings_panel() { return *settings_panel_; }
    ListPanel& list_panel() { return *list_; }
    ListSession& session() { return *session_; }
    ImageList& image_list() { return list_->image_list(); }

    // The drop bridge: `dnd_notify` offers each path in order to the list,
    // a folder as the accepted pictures inside it (expand_paths), and then
    // the count label says how many a folder brought;
    // `drop_check` drains the drop queue into it and re-arms itself after
    // `dnd_interval` ms; `dnd_setup` opens the frame to drops and schedules the
    // first poll for when the event loop is next idle.
    void dnd_notify(const QStringList& paths) { list_->add_paths(paths); }
    void drop_check() { drops_.drop_check(); }
    void dnd_setup();
    const QStringList& dropped() const { return drops_.dropped(); }
    int dnd_interval() const { return drops_.interval(); }

    // The list's operations, as the list panel carries them out.
    void listbox_on_sel_change() { list_->listbox_on_sel_change(); }
    void update_count() { list_->update_count(); }
    void insert(const QString& path) { list_->insert(path); }
    void commandAddFiles() { list_->commandAddFiles(); }
    void commandDeleteItems() { list_->commandDeleteItems(); }
    void commandMoveUp() { list_->commandMoveUp(); }
    void commandMoveDown() { list_->commandMoveDown(); }
    QStringList get_file_list() const { return list_->image_list().file_list(); }

    // "docx生成" and "設定の初期化": the settings commands over the settings panel.
    void commandOK();
    void commandResetSettings();
    void commandExit();

    // True when the settings key could not be opened at start.
    bool first_run() const { return first_run_; }
    const settings::Settings& settings() const { return settings_; }
    const QString& current_filename() const { return commands_->current_filename(); }

    // Opens (or raises) the window "メモ" with the cursor in its editor: the
    // list's "メモを書く…", F6, and a double click on an entry while it is open.
    void show_notes_window();
    // The notes window once opened, else null.
    NotesWindow* notes_window() const { return notes_window_; }
    // Opens (or raises) the window "ページのプレビュー" and draws it at once;
    // F5 and a double click on the small preview call this too.
    void show_page_preview();
    // The page-preview window once opened, else null.
    PagePreviewWindow* page_preview() const { return page_preview_; }
    // "表紙の項目…" (F7): the values of the template's cover placeholders,
    // remembered in the settings' key and used by every run.
    void commandCoverItems();

    // The file dialog's pattern list: "*.jpg;*.jpeg;...".
    static QString filter();

protected:
    // The root window's close: asks to save notes not saved yet, and removes
    // the recovery copy when the window does close.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // GenerationUi: the commands' and the run's boxes and progress.
    void show_error(const QString& title, const QString& text) override;
    void show_info(const QString& title, const QString& text) override;
    void progress(int done, int total) override;

    void set_up_window();
    void create_widgets();
    void add_texts();
    void add_buttons();
    void wire_list();
    // A combo text or the list changed: the open page preview follows.
    void page_inputs_changed();
    void set_icon(const GenerationPlaces& places);

    QWidget& root_;
    platform::SettingsStore& store_;
    GenerationPlaces places_;
    settings::Settings settings_;
    bool first_run_ = false;
    std::vector<CoverItem> cover_items_; // the cover's remembered values
    // The "キャンセル" of the progress dialog; the run sees it before each picture.
    Cancellation cancellation_;
    DropQueue drops_;
    ProgressDialog progress_;
    std::unique_ptr<SettingsPanel> settings_panel_;
    std::unique_ptr<ListPanel> list_;
    std::unique_ptr<ListSession> session_;
    std::unique_ptr<SettingsCommands> commands_;
    PagePreviewWindow* page_preview_ = nullptr; // a child window of root_
    NotesWindow* notes_window_ = nullptr;       // a child window of root_
};
