#pragma once

#include <array>

#include <QFrame>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "ui/image_list.h"

class QComboBox;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QListView;
class QPushButton;
class QScrollBar;

// The folders the window looks in for its icon and the template document.
struct StartPlaces {
    QString start_dir;      // the folder the program was started from
    QString executable_dir; // the folder of the running executable
};

// The content of the main window: a frame that fills the top-level window
// `root` and holds the controls, the image list with its preview, and the
// drop queue. Every operation runs on the GUI thread.
class ZumorekaApplication : public QFrame {
public:
    static constexpr int WIDTH = 620;
    static constexpr int HEIGHT = 460;
    static constexpr int PREVIEW_SIZE = 48;

    // Builds the window content in `root` (title, fixed size, icon), then hands
    // `arguments` (image paths) to the list. `root` outlives this frame, which
    // is its child.
    ZumorekaApplication(QWidget& root, const QStringList& arguments, const StartPlaces& places);

    // The drop bridge: `dnd_notify` offers each path in order to the list;
    // `drop_check` drains the drop queue into it and re-arms itself after
    // `dnd_interval` ms; `dnd_setup` opens the frame to drops and schedules the
    // first poll for when the event loop is next idle.
    void dnd_notify(const QStringList& paths);
    void drop_check();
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
    QStringList get_file_list() const { return image_list_.file_list(); }

    void commandExit();

    // Draws the preview now if one is due.
    void flush_preview();

    // The file dialog's pattern list: "*.jpg;*.jpeg;...".
    static QString filter();

    const QStringList& dropped() const { return dropped_; }
    int dnd_interval() const { return dnd_interval_; }
    ImageList& image_list() { return image_list_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void create_widgets();
    void set_icon(const StartPlaces& places);
    void show_preview();
    int char_width() const;

    QWidget& root_;
    ImageList image_list_;
    QStringList dropped_;
    int dnd_interval_ = 600;
    QTimer drop_timer_;
    QTimer preview_timer_;
    // Selection changes made by the list operations themselves do not count
    // as the user's; each operation refreshes where it should.
    bool changing_list_ = false;

    std::array<QComboBox*, 14> combos_{};
    QLabel* label_17 = nullptr; // the count
    QLabel* label_18 = nullptr; // the preview
    QListView* listbox_01 = nullptr;
    QScrollBar* vscrollbar = nullptr;
    QPushButton* button_03 = nullptr; // "選択を削除"
};
