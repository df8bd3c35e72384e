#include "ui/notes_window.h"

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QThreadPool>
#include <QVBoxLayout>
#include <exception>
#include <optional>
#include <utility>

#include "base/paths.h"
#include "pictures/image_codec.h"
#include "pictures/image_prep.h"
#include "pictures/picture_formats.h"
#include "ui/image_list.h"

namespace {

const QString NOTHING_SELECTED_HINT = QStringLiteral("一覧で写真を選ぶと、そのメモを書けます。");
const QString KEYS_HINT = QStringLiteral("Ctrl+Enter：次の写真へ　Ctrl+Shift+Enter：前の写真へ");

// The picture of `path` for the window: upright, `side` pixels on its longer
// side, in its own proportions where Qt can tell them from the file's header
// (a format Qt cannot read, HEIC and AVIF, is shown in a square, as the main
// window's small preview shows every photo). Transparent pictures stand on
// white where the document puts them on white. Throws on an unreadable file.
QImage window_picture(const QString& path, int side)
{
    QSize size;
    {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        size = reader.size();
        if (size.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
            size.transpose();
    }
    const QSize box =
        size.isValid() ? size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)) : QSize(side, side);
    QImage picture = load_preview(path, box);
    const std::optional<CopyFormat> format = copy_format_of(file_extension(path).toLower(), picture);
    if (format && !keeps_alpha(*format))
        picture = flatten_onto_white(std::move(picture));
    return picture;
}

} // namespace

NotesWindow::NotesWindow(ImageList& list, QWidget* parent) : QWidget(parent, Qt::Window), list_(list)
{
    setWindowTitle(QStringLiteral("メモ"));
    resize(360, 460);
    auto* layout = new QVBoxLayout(this);
    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("notes_file_name"));
    name_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = name_->font();
    bold.setBold(true);
    name_->setFont(bold);
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("notes_picture"));
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setFixedHeight(PICTURE_SIDE);
    picture_->setMinimumWidth(PICTURE_SIDE);
    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("notes_hint"));
    hint_->setWordWrap(true);
    editor_ = new QPlainTextEdit(this);
    editor_->setObjectName(QStringLiteral("notes_editor"));
    editor_->setTabChangesFocus(true);
    editor_->installEventFilter(this);
    layout->addWidget(name_);
    layout->addWidget(picture_);
    layout->addWidget(hint_);
    layout->addWidget(editor_, 1);

    connect(editor_, &QPlainTextEdit::textChanged, this, &NotesWindow::note_typed);
    connect(&list_.selection(), &QItemSelectionModel::selectionChanged, this, &NotesWindow::follow_selection);
    QAbstractItemModel& model = list_.model();
    connect(&model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last) { follow_notes(first.row(), last.row()); });
    // Rows that move or go change which rows the editor writes to.
    connect(&model, &QAbstractItemModel::rowsInserted, this, &NotesWindow::follow_selection);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, &NotesWindow::follow_selection);
    connect(&model, &QAbstractItemModel::rowsMoved, this, &NotesWindow::follow_selection);
    connect(&model, &QAbstractItemModel::modelReset, this, &NotesWindow::follow_selection);
    connect(&model, &QAbstractItemModel::layoutChanged, this, &NotesWindow::follow_selection);
    follow_selection();
}

QString NotesWindow::file_name_text() const
{
    return name_->text();
}

QString NotesWindow::hint_text() const
{
    return hint_->text();
}

void NotesWindow::follow_selection()
{
    rows_ = list_.selected_rows();
    const QStringList paths = list_.file_list();
    QString note;
    bool same_notes = true;
    for (int row : rows_) {
        if (row == rows_.front())
            note = list_.note(row);
        else if (list_.note(row) != note)
            same_notes = false;
    }
    const int count = int(rows_.size());
    if (count == 0) {
        name_->clear();
        hint_->setText(NOTHING_SELECTED_HINT);
        request_picture(QString());
    } else {
        const QString first = paths.value(rows_.front());
        const QString name = file_name(first);
        name_->setText(count == 1 ? name : QStringLiteral("%1 ほか %2 枚").arg(name).arg(count - 1));
        name_->setToolTip(QDir::toNativeSeparators(first));
        if (count == 1)
            hint_->setText(KEYS_HINT);
        else if (same_notes)
            hint_->setText(QStringLiteral("%1 枚を選択中：書いたメモが %1 枚すべてに入ります。").arg(count));
        else
            hint_->setText(QStringLiteral("%1 枚を選択中：書いたメモが %1 枚すべてに入ります。"
                                          "今のメモは写真ごとに違うため、ここには出していません。")
                               .arg(count));
        request_picture(first);
    }
    filling_ = true;
    const QString shown = count > 0 && same_notes ? note : QString();
    if (editor_->toPlainText() != shown) {
        editor_->setPlainText(shown);
        editor_->moveCursor(QTextCursor::End);
    }
    editor_->setEnabled(count > 0);
    editor_->setPlaceholderText(count > 0 ? QStringLiteral("メモを書いてください") : QString());
    filling_ = false;
}

void NotesWindow::follow_notes(int first, int last)
{
    // A note changed by anyone but the editor (an import, the photos'
    // descriptions) shows at once; the editor's own keystrokes are in it already.
    if (typing_)
        return;
    for (int row : rows_) {
        if (row >= first && row <= last) {
            follow_selection();
            return;
        }
    }
}

void NotesWindow::note_typed()
{
    if (filling_ || rows_.empty())
        return;
    typing_ = true;
    list_.set_note(rows_, editor_->toPlainText());
    typing_ = false;
}

void NotesWindow::show_next()
{
    move_by(1);
}

void NotesWindow::show_previous()
{
    move_by(-1);
}

void NotesWindow::move_by(int step)
{
    const std::vector<int> rows = list_.selected_rows();
    if (rows.empty())
        return;
    const int row = step > 0 ? rows.back() + 1 : rows.front() - 1;
    if (row < 0 || row >= list_.count())
        return;
    const QModelIndex index = list_.model().index(row);
    // The current index too: the main list scrolls to it.
    list_.selection().setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    focus_editor();
}

void NotesWindow::focus_editor()
{
    editor_->setFocus(Qt::OtherFocusReason);
    editor_->moveCursor(QTextCursor::End);
}

bool NotesWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & Qt::ControlModifier)) {
            if (key->modifiers() & Qt::ShiftModifier)
                show_previous();
            else
                show_next();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NotesWindow::request_picture(const QString& path)
{
    if (path == picture_path_)
        return; // shown, or on its way
    picture_path_ = path;
    picture_image_ = QImage();
    picture_->clear();
    if (path.isEmpty() || !loading_path_.isEmpty())
        return; // the decoding under way asks for the photo wanted when it ends
    start_decoding(path);
}

void NotesWindow::start_decoding(const QString& path)
{
    loading_path_ = path;
    // The answer goes through the application object, which outlives every
    // job; the window may be gone by then.
    QPointer<NotesWindow> window(this);
    QThreadPool::globalInstance()->start([window, path] {
        QImage image;
        try {
            image = window_picture(path, PICTURE_SIDE);
        } catch (...) {
            // Shown as no picture; the note can still be written.
            image = QImage();
        }
        QMetaObject::invokeMethod(
            qApp,
            [window, path, image] {
                if (window)
                    window->picture_loaded(path, image);
            },
            Qt::QueuedConnection);
    });
}

void NotesWindow::picture_loaded(const QString& path, const QImage& image)
{
    loading_path_.clear();
    if (path != picture_path_) {
        // Another photo was selected meanwhile: only its picture is wanted now.
        if (!picture_path_.isEmpty())
            start_decoding(picture_path_);
        return;
    }
    picture_image_ = image;
    if (image.isNull())
        picture_->clear();
    else
        picture_->setPixmap(QPixmap::fromImage(image));
}
