// Writes PHOTO scaled to WIDTH×HEIGHT as a JPEG at OUT: the source of the
// large HEIC of the benchmarks, beyond what ImageMagick's policy lets through.
//
//   build/bin/scale_photo PHOTO WIDTH HEIGHT OUT.jpg
#include <cstdio>

#include <QImage>
#include <QImageReader>
#include <QImageWriter>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: scale_photo PHOTO WIDTH HEIGHT OUT.jpg\n");
        return 2;
    }
    QImageReader::setAllocationLimit(2048);
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    reader.setAutoTransform(true);
    reader.setScaledSize(QSize(std::atoi(argv[2]), std::atoi(argv[3])));
    const QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "%s\n", qPrintable(reader.errorString()));
        return 1;
    }
    QImageWriter writer(QString::fromLocal8Bit(argv[4]), "jpeg");
    writer.setQuality(90);
    if (!writer.write(image)) {
        std::fprintf(stderr, "%s\n", qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
