// A window program that writes one note and then waits to be killed: the
// child of the test of the recovery copy. It prints the recovery copy's path
// and "typed" on their own lines once the copy holding the note is on disk.
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QWidget>

#include "notes/recovery.h"
#include "platform/settings_store.h"
#include "settings/persistence.h"
#include "ui/dialogs.h"
#include "ui/notes_window.h"
#include "ui/zumoreka_application.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // No box waits for a user here.
    Dialogs::answer_in_tests(true);
    const std::unique_ptr<platform::SettingsStore> store = platform::default_settings_store();
    settings::create_settings_key(*store);
    QWidget root;
    ZumorekaApplication window(root, *store, GenerationPlaces{}, application.arguments().mid(1));
    root.show();
    window.show_notes_window();
    // Key by key, as the user types: the last photo given is selected.
    for (const QChar c : QStringLiteral("現場で書いたメモ")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(window.notes_window()->editor(), &press);
    }
    window.session().flush_recovery();
    std::fputs((recovery_file_path() + QStringLiteral("\ntyped\n")).toUtf8().constData(), stdout);
    std::fflush(stdout);
    return QApplication::exec();
}
