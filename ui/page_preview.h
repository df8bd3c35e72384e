#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "generate/generate.h"
#include "pictures/picture_facts.h"
#include "settings/catalogue.h"
#include "sheet/page_preview.h"
#include "sheet/photo_list.h"

class QLabel;
class QPushButton;

// The window "ページのプレビュー": one page of the document as a run with the
// main window's current texts and list would lay it out, drawn by the same
// code as the command-line preview. It follows the main window through
// schedule_update (redrawn 300 ms after the last call), keeps the page shown
// while it exists, and shows a refused setting or a failed layout as a line
// of text instead of the page. It never writes a file or saves settings.
// Pictures are decoded once per path at a reduced size and kept. The facts of
// the pictures' copies, which size them as the document does, are read once
// per file (the copy made as a run makes it, on every core) and kept while
// the file stays as it is.
class PagePreviewWindow : public QWidget {
public:
    // What a run would take now: the settings with the combo texts as typed,
    // and the list with its notes.
    struct Inputs {
        settings::Settings settings;
        PhotoList files;
    };
    using InputsSource = std::function<Inputs()>;

    static constexpr int DEBOUNCE_MS = 300;

    // `inputs` is asked at every update; `places` tells where the template is.
    PagePreviewWindow(GenerationPlaces places, InputsSource inputs, QWidget* parent = nullptr);

    // Updates 300 ms after the last call.
    void schedule_update();
    // Plans and draws now.
    void update_now();
    bool update_pending() const { return timer_.isActive(); }

    void show_previous_page();
    void show_next_page();

    int page() const { return page_; } // from 0
    int page_count() const { return plan_ ? int(plan_->pages.size()) : 0; }
    // The failure shown instead of the page; empty while a page is shown.
    QString message() const;
    QString page_text() const;
    // The page as drawn for the window's current size.
    const QImage& page_image() const { return image_; }
    const std::optional<PagesPlan>& plan() const { return plan_; }
    // How many pictures were decoded since the window was made.
    int decoded_count() const { return decoded_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void draw();
    QImage thumbnail(const QString& path);
    // Decodes the pictures of `page` that are not kept yet, on every core:
    // the first view of a page of large photos waits for the slowest of
    // them, not for their sum.
    void decode_page_pictures(const PlannedPage& page);

    GenerationPlaces places_;
    InputsSource inputs_;
    QTimer timer_;
    std::optional<PagesPlan> plan_;
    int page_ = 0;
    QImage image_;
    QHash<QString, QImage> thumbnails_;
    PictureFactsCache facts_;
    int decoded_ = 0;

    QLabel* message_ = nullptr;
    QLabel* view_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QLabel* page_label_ = nullptr;
};
