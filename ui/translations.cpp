#include "ui/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

QStringList qt_translation_dirs(const QString& executable_dir)
{
    QStringList dirs;
    const QString deployed = QDir(executable_dir).filePath(QStringLiteral("translations"));
    if (!executable_dir.isEmpty() && QFileInfo(deployed).isDir())
        dirs.append(deployed);
    dirs.append(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return dirs;
}

bool install_qt_translations()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    // windeployqt merges the catalogues of the modules in use into qt_ja.qm;
    // an installed Qt keeps qtbase_ja.qm apart.
    const QString names[] = {QStringLiteral("qtbase_ja"), QStringLiteral("qt_ja")};
    for (const QString& dir : qt_translation_dirs(QCoreApplication::applicationDirPath())) {
        for (const QString& name : names) {
            auto* translator = new QTranslator(app);
            if (translator->load(name, dir) && QCoreApplication::installTranslator(translator))
                return true;
            delete translator;
        }
    }
    return false;
}
