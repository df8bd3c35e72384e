#include "ui/page_preview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "commands/generate_command.h"

namespace {

// Pictures are kept at this many pixels on the long side: enough for a page
// of one picture on a large screen.
constexpr int THUMBNAIL_SIDE = 640;

// Keeps the text of the one box a check or a run would show.
class CapturingUi final : public GenerationUi {
public:
    void show_error(const QString& title, const QString& text) override
    {
        (void)title;
        if (text_.isEmpty())
            text_ = text;
    }
    void show_info(const QString& title, const QString& text) override
    {
        (void)title;
        (void)text;
    }
    const QString& text() const { return text_; }

private:
    QString text_;
};

// The size a picture of `facts` is kept at: THUMBNAIL_SIDE on its long side,
// never larger than the picture.
QSize thumbnail_size(const PictureFacts& facts)
{
    const double longer = double(std::max(facts.width, facts.height));
    const double scale = std::min(1.0, THUMBNAIL_SIDE / longer);
    return {std::max(1, int(std::lround(double(facts.width) * scale))),
            std::max(1, int(std::lround(double(facts.height) * scale)))};
}

} // namespace

PagePreviewWindow::PagePreviewWindow(GenerationPlaces places, InputsSource inputs, QWidget* parent)
    : QWidget(parent, Qt::Window), places_(std::move(places)), inputs_(std::move(inputs))
{
    setWindowTitle(QStringLiteral("ページのプレビュー"));
    resize(520, 680);
    auto* layout = new QVBoxLayout(this);
    message_ = new QLabel(this);
    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("color: #b00000;"));
    message_->hide();
    view_ = new QLabel(this);
    view_->setAlignment(Qt::AlignCenter);
    view_->setMinimumSize(120, 160);
    view_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* buttons = new QHBoxLayout;
    previous_ = new QPushButton(QStringLiteral("前のページ"), this);
    next_ = new QPushButton(QStringLiteral("次のページ"), this);
    page_label_ = new QLabel(this);
    page_label_->setAlignment(Qt::AlignCenter);
    buttons->addWidget(previous_);
    buttons->addWidget(page_label_, 1);
    buttons->addWidget(next_);
    layout->addWidget(message_);
    layout->addWidget(view_, 1);
    layout->addLayout(buttons);
    connect(previous_, &QPushButton::clicked, this, &PagePreviewWindow::show_previous_page);
    connect(next_, &QPushButton::clicked, this, &PagePreviewWindow::show_next_page);
    timer_.setSingleShot(true);
    timer_.setInterval(DEBOUNCE_MS);
    connect(&timer_, &QTimer::timeout, this, &PagePreviewWindow::update_now);
}

void PagePreviewWindow::schedule_update()
{
    timer_.start();
}

QString PagePreviewWindow::message() const
{
    return message_->isHidden() ? QString() : message_->text();
}

QString PagePreviewWindow::page_text() const
{
    return page_label_->text();
}

QImage PagePreviewWindow::thumbnail(const QString& path)
{
    const auto found = thumbnails_.constFind(path);
    if (found != thumbnails_.constEnd())
        return *found;
    QImage image;
    try {
        image = decode_thumbnail(path, thumbnail_size(facts_.facts(path)));
        ++decoded_;
    } catch (const Failure&) {
        // Drawn as a grey box; tried again once the list or the file changes the plan.
        return QImage();
    }
    thumbnails_.insert(path, image);
    return image;
}

void PagePreviewWindow::decode_page_pictures(const PlannedPage& page)
{
    struct Job {
        QString path;
        QSize size;
        QImage image;
    };
    std::vector<Job> jobs;
    for (const PlannedCell& cell : page.cells) {
        const auto same = [&cell](const Job& job) { return job.path == cell.source; };
        if (thumbnails_.contains(cell.source) || std::any_of(jobs.begin(), jobs.end(), same))
            continue;
        try {
            jobs.push_back({cell.source, thumbnail_size(facts_.facts(cell.source)), QImage()});
        } catch (const Failure&) {
            // thumbnail() draws it as a grey box.
        }
    }
    if (jobs.size() < 2)
        return;
    std::atomic<std::size_t> next{0};
    const auto work = [&jobs, &next] {
        for (std::size_t k = next++; k < jobs.size(); k = next++) {
            try {
                jobs[k].image = decode_thumbnail(jobs[k].path, jobs[k].size);
            } catch (...) {
                // Left to thumbnail(), which reports it as it always does.
                jobs[k].image = QImage();
            }
        }
    };
    const std::size_t helpers = std::min(jobs.size(), std::size_t(std::max(1, QThread::idealThreadCount()))) - 1;
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();
    for (const Job& job : jobs) {
        if (!job.image.isNull()) {
            thumbnails_.insert(job.path, job.image);
            ++decoded_;
        }
    }
}

void PagePreviewWindow::update_now()
{
    timer_.stop();
    const Inputs inputs = inputs_();
    settings::Settings current = inputs.settings;
    CapturingUi ui;
    std::optional<PagesPlan> planned;
    GenerateCommand command(current, ui, places_, plan_pages_run(planned, facts_));
    command.check_and_run(inputs.files);
    plan_ = std::move(planned);
    if (!plan_) {
        message_->setText(ui.text());
        message_->show();
        page_ = 0;
    } else {
        message_->hide();
        page_ = std::clamp(page_, 0, page_count() - 1);
    }
    draw();
}

void PagePreviewWindow::show_previous_page()
{
    if (page_ > 0) {
        --page_;
        draw();
    }
}

void PagePreviewWindow::show_next_page()
{
    if (page_ + 1 < page_count()) {
        ++page_;
        draw();
    }
}

void PagePreviewWindow::draw()
{
    previous_->setEnabled(plan_ && page_ > 0);
    next_->setEnabled(plan_ && page_ + 1 < page_count());
    if (!plan_) {
        page_label_->clear();
        image_ = QImage();
        view_->clear();
        return;
    }
    page_label_->setText(QStringLiteral("%1 / %2 ページ").arg(page_ + 1).arg(page_count()));
    // Zoom to fit: the page at the resolution that fills the view's smaller side.
    const QSize room = view_->size();
    const double dpi = std::max(5.0, std::min(double(room.width()) * 25.4 / plan_->page_width,
                                              double(room.height()) * 25.4 / plan_->page_height));
    decode_page_pictures(plan_->pages[std::size_t(page_)]);
    image_ = render_page(*plan_, page_, dpi, [this](const QString& path, QSize) { return thumbnail(path); });
    view_->setPixmap(QPixmap::fromImage(image_));
}

void PagePreviewWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (plan_)
        draw();
}
