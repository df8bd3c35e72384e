#include "ui/progress_dialog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

ProgressDialog::ProgressDialog(QWidget& owner, int width) : owner_(owner), width_(width)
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
        dialog_ = new QDialog(&owner_, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        dialog_->setWindowTitle(QStringLiteral("ズモレカ"));
        dialog_->setWindowModality(Qt::WindowModal);
        auto* layout = new QVBoxLayout(dialog_);
        text_ = new QLabel(dialog_);
        bar_ = new QProgressBar(dialog_);
        bar_->setTextVisible(false);
        layout->addWidget(text_);
        layout->addWidget(bar_);
        dialog_->setFixedWidth(width_);
    }
    text_->setText(QStringLiteral("画像を処理しています… %1 / %2").arg(done + 1).arg(total));
    bar_->setRange(0, total);
    bar_->setValue(done);
    if (!dialog_->isVisible())
        dialog_->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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
