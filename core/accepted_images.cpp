#include "core/accepted_images.h"

#include "core/modern_formats.h"
#include "core/title_template.h"

const QStringList& image_ext_list()
{
    static const QStringList list =
        QStringList{QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".jpe"), QStringLiteral(".jfif"),
                    QStringLiteral(".png"), QStringLiteral(".gif"),  QStringLiteral(".tif"), QStringLiteral(".tiff"),
                    QStringLiteral(".bmp"), QStringLiteral(".dib")}
        // HEIC/HEIF, AVIF and WebP, after the formats of old.
        + modern_image_extensions();
    return list;
}

bool is_accepted_image(const QString& path)
{
    const QString extension = file_extension(path);
    return !extension.isEmpty() && image_ext_list().contains(extension.toLower());
}
