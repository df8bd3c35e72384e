#include "ui/progress_dialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include "tests/ui/qt_printers.h"

TEST(ProgressDialog, CountsTheNextPictureAndLeavesNothingBehindWhenDone)
{
    QWidget owner;
    owner.show();
    ProgressDialog progress(owner, 310);
    EXPECT_FALSE(progress.is_open());
    progress.close(); // nothing open: nothing happens

    struct Step {
        int done;
        int total;
        const char* text;
    };
    const Step steps[] = {{0, 3, "画像を処理しています… 1 / 3"}, {2, 3, "画像を処理しています… 3 / 3"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        progress.show_progress(step.done, step.total);
        ASSERT_TRUE(progress.is_open());
        const QList<QDialog*> dialogs = owner.findChildren<QDialog*>();
        ASSERT_EQ(dialogs.size(), 1);
        const QDialog* dialog = dialogs.front();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ズモレカ"));
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->width(), 310);
        ASSERT_NE(dialog->findChild<QLabel*>(), nullptr);
        EXPECT_EQ(dialog->findChild<QLabel*>()->text(), QString::fromUtf8(step.text));
        const auto* bar = dialog->findChild<QProgressBar*>();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->maximum(), step.total);
        EXPECT_EQ(bar->value(), step.done);
    }
    progress.show_progress(3, 3);
    EXPECT_FALSE(progress.is_open());
    EXPECT_TRUE(owner.findChildren<QDialog*>().isEmpty());

    // Closing by hand, as an error box does, works the same.
    progress.show_progress(0, 1);
    ASSERT_TRUE(progress.is_open());
    progress.close();
    EXPECT_TRUE(owner.findChildren<QDialog*>().isEmpty());
}

TEST(ProgressDialog, TheButtonEscapeAndCloseAskToCancelAndTheDialogStays)
{
    QWidget owner;
    owner.show();
    int asked = 0;
    ProgressDialog progress(owner, 310, [&] { ++asked; });
    progress.show_progress(0, 5);
    ASSERT_TRUE(progress.is_open());
    QDialog* dialog = owner.findChild<QDialog*>();
    ASSERT_NE(dialog, nullptr);
    auto* button = dialog->findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("キャンセル"));

    button->click();
    EXPECT_EQ(asked, 1);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog, &escape);
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(dialog->close()); // the title bar's close asks and is refused
    EXPECT_EQ(asked, 3);
    // The run decides when it stops; until then the dialog counts on.
    EXPECT_TRUE(dialog->isVisible());
    progress.show_progress(1, 5);
    EXPECT_EQ(dialog->findChild<QLabel*>()->text(), QStringLiteral("画像を処理しています… 2 / 5"));
    progress.close();
    EXPECT_TRUE(owner.findChildren<QDialog*>().isEmpty());
}
