// Where the template and the window's icon are found: one search over their places.
#include "sheet/template_location.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A start folder beside a prefix whose bin/ holds the program.
struct Places {
    QTemporaryDir start;
    QTemporaryDir prefix;
    GenerationPlaces places{start.path() + QStringLiteral("/work"), prefix.path() + QStringLiteral("/bin"), {}, {}};

    Places()
    {
        QDir().mkpath(places.start_dir + QStringLiteral("/data"));
        QDir().mkpath(places.executable_dir + QStringLiteral("/data"));
        QDir().mkpath(prefix.path() + QStringLiteral("/share/zumoreka"));
    }

    // Writes a file at `path` and gives the path back.
    static QString put(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write("x");
        return path;
    }
};

} // namespace

TEST(TemplateLocation, TheFirstExistingPlaceWinsElseTheInstalledOne)
{
    Places p;
    const QString installed = p.places.executable_dir + QStringLiteral("/../share/zumoreka/template.docx");
    EXPECT_EQ(template_location(p.places), installed) << "none exists: the installed one, existing or not";
    const QString beside_exe = Places::put(p.places.executable_dir + QStringLiteral("/../template.docx"));
    EXPECT_EQ(template_location(p.places), beside_exe);
    const QString above_start = Places::put(p.places.start_dir + QStringLiteral("/../template.docx"));
    EXPECT_EQ(template_location(p.places), above_start);
    const QString in_start = Places::put(p.places.start_dir + QStringLiteral("/template.docx"));
    EXPECT_EQ(template_location(p.places), in_start);
    // A folder of that name is no template.
    QFile::remove(in_start);
    QDir().mkpath(in_start);
    EXPECT_EQ(template_location(p.places), above_start);
}

TEST(TemplateLocation, TheIconIsFoundInItsFourPlacesInOrder)
{
    Places p;
    EXPECT_TRUE(icon_location(p.places).isEmpty());
    // Each place added wins over those added before it.
    const QString in_order[] = {
        p.places.executable_dir + QStringLiteral("/../share/zumoreka/ZM.ico"),
        p.places.executable_dir + QStringLiteral("/data/ZM.ico"),
        p.places.start_dir + QStringLiteral("/data/ZM.ico"),
        p.places.start_dir + QStringLiteral("/ZM.ico"),
    };
    for (const QString& place : in_order) {
        SCOPED_TRACE(place.toStdString());
        Places::put(place);
        EXPECT_EQ(icon_location(p.places), place);
    }
}

TEST(TemplateLocation, FirstExistingFileSkipsFoldersAndMissingFiles)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QDir().mkpath(folder);
    const QString file = Places::put(dir.filePath(QStringLiteral("file")));
    EXPECT_EQ(first_existing_file({dir.filePath(QStringLiteral("missing")), folder, file}), file);
    EXPECT_TRUE(first_existing_file({folder}).isEmpty());
    EXPECT_TRUE(first_existing_file({}).isEmpty());
}
