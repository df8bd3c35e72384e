#include "ui/progress_dialog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace {

// Esc, the button and the title bar's close all come here as reject(): the
// request is passed on and the dialog stays, counting, until the run ends.
class CancellableDialog final : public QDialog {
public:
    CancellableDialog(QWidget* owner, std::function<void()> cancel)
        : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
          cancel_(std::move(cancel))
    {
    }

    void reject() override { cancel_(); }

private:
    std::function<void()> cancel_;
};

} // namespace

ProgressDialog::ProgressDialog(QWidget& owner, int width, std::function<void()> cancel)
    : owner_(owner), width_(width), cancel_(std::move(cancel))
{
}

ProgressDialog::~ProgressDialog()
{
    close();
}

void ProgressDialog::show_progress(int done, int total)
{
    if (done >= total) {
        close();
        return;
    }
    if (!dialog_) {
        dialog_ = new CancellableDialog(&owner_, [this] {
            if (cancel_)
                cancel_();
        });
        dialog_->setWindowTitle(QStringLiteral("ズモレカ"));
        dialog_->setWindowModality(Qt::WindowModal);
        auto* layout = new QVBoxLayout(dialog_);
        text_ = new QLabel(dialog_);
        bar_ = new QProgressBar(dialog_);
        bar_->setTextVisible(false);
        auto* cancel = new QPushButton(QStringLiteral("キャンセル"), dialog_);
        cancel->setAutoDefault(false);
        QObject::connect(cancel, &QPushButton::clicked, dialog_, &QDialog::reject);
        layout->addWidget(text_);
        layout->addWidget(bar_);
        layout->addWidget(cancel, 0, Qt::AlignRight);
        dialog_->setFixedWidth(width_);
    }
    text_->setText(QStringLiteral("画像を処理しています… %1 / %2").arg(done + 1).arg(total));
    bar_->setRange(0, total);
    bar_->setValue(done);
    if (!dialog_->isVisible())
        dialog_->show();
    QCoreApplication::processEvents();
}

void ProgressDialog::close()
{
    if (!dialog_)
        return;
    dialog_->hide();
    delete dialog_;
    dialog_ = nullptr;
    text_ = nullptr;
    bar_ = nullptr;
}
