#pragma once

#include <QString>
#include <QStringList>

// Qt draws some texts of its own: the file dialog's labels and buttons, the
// context menu of a text field, the standard buttons. These functions make
// them Japanese like the rest of the window.

// The folders where Qt's Japanese translations are looked for, in order: the
// `translations` folder beside the executable in `executable_dir` when it
// exists (where `windeployqt --translations ja` puts them on Windows), then
// the folder of Qt's installed translations
// (`QLibraryInfo::TranslationsPath`, qt6-translations-l10n on Debian).
QStringList qt_translation_dirs(const QString& executable_dir);

// Installs Qt's Japanese translations into the running application from the
// first folder of `qt_translation_dirs` that holds `qtbase_ja.qm` (or the
// combined `qt_ja.qm`). The application owns the translator. Returns false,
// changing nothing, when no folder holds them: Qt's texts then stay English.
// Needs a QCoreApplication; call it before any window is made.
bool install_qt_translations();
