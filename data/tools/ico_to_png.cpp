// ico_to_png: writes each picture of an .ico file as a PNG, for the desktop's icon theme.
//
//   ico_to_png ICON.ico OUT_DIR SIZE...
//
// For every SIZE the .ico must hold a square picture of SIZE×SIZE pixels; it is written to
// OUT_DIR/SIZExSIZE/apps/zumoreka.png. Fails (exit status 1, a line on standard error) when the .ico
// cannot be read or a size is missing, so that a build never installs a half set of icons.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QMap>
#include <QTextStream>

namespace {

int fail(const QString& text)
{
    QTextStream(stderr) << "ico_to_png: " << text << "\n";
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4)
        return fail(QStringLiteral("usage: ico_to_png ICON.ico OUT_DIR SIZE..."));

    QImageReader reader(arguments[1], "ico");
    QMap<int, QImage> by_size;
    for (int i = 0; i < reader.imageCount(); ++i) {
        if (!reader.jumpToImage(i))
            return fail(QStringLiteral("%1: picture %2: %3").arg(arguments[1]).arg(i).arg(reader.errorString()));
        QImage image = reader.read();
        if (image.isNull())
            return fail(QStringLiteral("%1: picture %2: %3").arg(arguments[1]).arg(i).arg(reader.errorString()));
        if (image.width() == image.height())
            by_size.insert(image.width(), image);
    }
    if (by_size.isEmpty())
        return fail(QStringLiteral("%1: no square picture (%2)").arg(arguments[1], reader.errorString()));

    for (const QString& argument : arguments.mid(3)) {
        bool ok = false;
        const int size = argument.toInt(&ok);
        if (!ok || !by_size.contains(size))
            return fail(QStringLiteral("%1 holds no %2×%2 picture").arg(arguments[1], argument));
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(arguments[2]).arg(size);
        const QString path = folder + QStringLiteral("/zumoreka.png");
        if (!QDir().mkpath(folder) || !by_size[size].save(path, "PNG"))
            return fail(QStringLiteral("cannot write %1").arg(path));
    }
    return 0;
}
