#include "ui/translations.h"

#include <gtest/gtest.h>

#include <memory>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>

#include "tests/ui/qt_printers.h"

namespace {

QStringList menu_texts(QLineEdit& edit)
{
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        // Qt adds the shortcut after a tab.
        if (!action->isSeparator())
            texts.append(action->text().section(QLatin1Char('\t'), 0, 0));
    }
    return texts;
}

// Takes the translators that a test installed out again, so that every other
// test sees Qt's own texts as the application starts with them.
void remove_installed_translators()
{
    for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

QString label_text(const QWidget& parent, const char* name)
{
    const auto* label = parent.findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("(no %1)").arg(QLatin1String(name));
}

} // namespace

TEST(QtTranslations, TheDeployedFolderBesideTheProgramComesFirstWhenItExists)
{
    const QString installed = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QTemporaryDir exe;
    EXPECT_EQ(qt_translation_dirs(exe.path()), QStringList({installed}));
    EXPECT_EQ(qt_translation_dirs(QString()), QStringList({installed}));
    ASSERT_TRUE(QDir(exe.path()).mkdir(QStringLiteral("translations")));
    EXPECT_EQ(qt_translation_dirs(exe.path()), QStringList({exe.filePath(QStringLiteral("translations")), installed}));
}

TEST(QtTranslations, TextMenusAndTheFileDialogSpeakJapanese)
{
    QLineEdit edit;
    // Without the translations Qt speaks English: what follows shows the change.
    EXPECT_EQ(menu_texts(edit).value(0), QStringLiteral("&Undo"));

    ASSERT_TRUE(install_qt_translations());
    EXPECT_EQ(menu_texts(edit),
              QStringList({QStringLiteral("元に戻す(&U)"), QStringLiteral("やり直す(&R)"),
                           QStringLiteral("切り取り(&T)"), QStringLiteral("コピー(&C)"), QStringLiteral("貼り付け(&P)"),
                           QStringLiteral("削除"), QStringLiteral("すべてを選択")}));

    // Qt's own file dialog, as it opens where the platform has no native one.
    QFileDialog dialog(nullptr, QStringLiteral("追加する画像ファイル"), QStringLiteral("."),
                       QStringLiteral("画像ファイル (*.jpg)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    EXPECT_EQ(label_text(dialog, "lookInLabel"), QStringLiteral("アドレス:"));
    EXPECT_EQ(label_text(dialog, "fileNameLabel"), QStringLiteral("ファイル名(&N):"));
    EXPECT_EQ(label_text(dialog, "fileTypeLabel"), QStringLiteral("ファイルの種類:"));
    const auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(buttons, nullptr);
    const QPushButton* open = buttons->button(QDialogButtonBox::Open);
    const QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    ASSERT_NE(open, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(open->text(), QStringLiteral("開く(&O)"));
    EXPECT_EQ(cancel->text(), QStringLiteral("キャンセル"));

    remove_installed_translators();
    EXPECT_EQ(menu_texts(edit).value(0), QStringLiteral("&Undo"));
}
