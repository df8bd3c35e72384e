#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include "app/qt_arguments.h"
#include "base/text.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/regex_jit.h"
#include "platform/settings_store.h"
#include "settings/persistence.h"
#include "sheet/template_location.h"
#include "ui/fonts.h"
#include "ui/translations.h"
#include "ui/zumoreka_application.h"
#include "zumoreka_version.h"

namespace {

// The window program writes nothing to a console.
void silent(QtMsgType, const QMessageLogContext&, const QString&)
{
}

} // namespace

int main(int argc, char** argv)
{
    platform::keep_freed_picture_memory();
    platform::turn_off_regex_jit();
    // `zumoreka --version` alone prints the version, before any window or display is needed; any other
    // arguments are photo paths.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs(version_text("zumoreka").c_str(), stdout);
        return 0;
    }
    // Every argument is a picture path, taken here; Qt is given none of them.
    QStringList arguments;
    for (const std::filesystem::path& argument : platform::program_arguments(argc, argv))
        arguments << from_path(argument);
    qInstallMessageHandler(silent);
    QtArguments qt_arguments(argc, argv);
    QApplication app(qt_arguments.argc(), qt_arguments.argv());
    QGuiApplication::setDesktopFileName(QString::fromLatin1(ZUMOREKA_APP_ID));
    use_japanese_ui_font();    // message boxes too
    install_qt_translations(); // Qt's own texts: file dialog, text menus
    QWidget root;

    const QString program = arguments.isEmpty() ? QString() : arguments.takeFirst();
    GenerationPlaces places;
    // The folder of the path the program was started by, taken from the current folder.
    places.start_dir = QFileInfo(QDir::current().filePath(program)).path();
    places.executable_dir = from_path(platform::executable_dir());

    const std::unique_ptr<platform::SettingsStore> store = platform::default_settings_store();
    int status = 0;
    {
        ZumorekaApplication window(root, *store, places, arguments);
        root.show();
        status = QApplication::exec();
    }
    // Leaving saves nothing; only the key is made, so the next start is no first run.
    settings::create_settings_key(*store);
    return status;
}
