#pragma once

// What the harnesses that make whole documents share: a run's user interface
// that shows nothing, and one small picture to put in the document.
#include <QImage>
#include <QString>

#include "fuzz/fuzz_support.h"
#include "generate/generate.h"

class SilentUi final : public GenerationUi {
public:
    void show_error(const QString&, const QString&) override {}
    void show_info(const QString&, const QString&) override {}
};

// A 4×3 PNG in the harness's folder, made once.
inline const QString& fuzz_picture()
{
    static const QString path = [] {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(qRgb(20, 120, 220));
        const QString p = fuzz_folder().filePath(QStringLiteral("picture.png"));
        image.save(p, "PNG");
        return p;
    }();
    return path;
}
