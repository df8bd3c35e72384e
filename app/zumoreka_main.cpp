#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include "platform/paths.h"
#include "ui/zumoreka_application.h"

namespace {

// The window program writes nothing to a console.
void silent(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(silent);
    QApplication app(argc, argv);
    QWidget root;

    QStringList arguments = QApplication::arguments();
    const QString program = arguments.isEmpty() ? QString() : arguments.takeFirst();
    StartPlaces places;
    places.start_dir = QFileInfo(QDir::current().filePath(program)).path();
    places.executable_dir = QString::fromStdU16String(platform::executable_dir().u16string());

    ZumorekaApplication window(root, arguments, places);
    root.show();
    const int status = QApplication::exec();
    return status;
}
