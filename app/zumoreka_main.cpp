#include <memory>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>

#include "core/generate.h"
#include "platform/paths.h"
#include "platform/settings_store.h"
#include "settings/persistence.h"
#include "ui/fonts.h"
#include "ui/zumoreka_application.h"

namespace {

// The window program writes nothing to a console.
void silent(QtMsgType, const QMessageLogContext&, const QString&)
{
}

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(silent);
    QApplication app(argc, argv);
    use_japanese_ui_font(); // message boxes too
    // Qt's own texts (standard buttons, file dialogs) in Japanese: from translations/ beside the
    // program where it is deployed so (Windows), else from Qt's own folder.
    QTranslator qt_texts;
    const QString qt_texts_name = QStringLiteral("qtbase_ja");
    if (qt_texts.load(qt_texts_name, QApplication::applicationDirPath() + QStringLiteral("/translations")) ||
        qt_texts.load(qt_texts_name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qt_texts);
    QWidget root;

    QStringList arguments = QApplication::arguments();
    const QString program = arguments.isEmpty() ? QString() : arguments.takeFirst();
    GenerationPlaces places;
    // The folder of the path the program was started by, taken from the current folder.
    places.start_dir = QFileInfo(QDir::current().filePath(program)).path();
    places.executable_dir = QString::fromStdU16String(platform::executable_dir().u16string());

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
