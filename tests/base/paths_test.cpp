#include "base/paths.h"

#include <gtest/gtest.h>

TEST(FileName, LastComponentAfterSeparatorsAndDrive)
{
    struct Case {
        const char16_t* path;
        const char16_t* name;
        const char16_t* stem;
        const char16_t* extension;
    };
    const Case cases[] = {
        {u"C:\\写真\\IMG_0001.JPG", u"IMG_0001.JPG", u"IMG_0001", u".JPG"},
        {u"D:/a/b.png", u"b.png", u"b", u".png"},
        {u"C:\\x/y\\a.b.c.tif", u"a.b.c.tif", u"a.b.c", u".tif"},
        {u"C:a.jpg", u"a.jpg", u"a", u".jpg"},
        {u"/home/u/.jpg", u".jpg", u".jpg", u""},
        {u"..x", u"..x", u"..x", u""},
        {u"noext", u"noext", u"noext", u""},
        {u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        const QString path = QString::fromUtf16(c.path);
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(file_name(path), QString::fromUtf16(c.name));
        EXPECT_EQ(file_stem(path), QString::fromUtf16(c.stem));
        EXPECT_EQ(file_extension(path), QString::fromUtf16(c.extension));
    }
}
