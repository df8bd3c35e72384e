#include "pictures/declared_size.h"

#include "base/errors.h"

namespace {

// Upper bounds of pixels per byte of file data. A Huffman-coded JPEG spends at
// least one bit on every 8×8 block of its full-resolution component: 64 pixels
// a bit. Deflate packs at most 1032 bytes into one, and one byte holds at most
// 8 pixels (1 bit each); LZW and RLE stay below that for real files.
constexpr qint64 jpeg_pixels_per_byte = 512;
constexpr qint64 lossless_pixels_per_byte = 8 * 1032;

} // namespace

void check_declared_size(QSize size, qint64 data_bytes, bool jpeg)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > max_picture_pixels)
        throw Failure(QStringLiteral("画像が大きすぎます（%1×%2 画素）。扱えるのは 2 億画素までです。")
                          .arg(size.width())
                          .arg(size.height()));
    const qint64 per_byte = jpeg ? jpeg_pixels_per_byte : lossless_pixels_per_byte;
    if (pixels > data_bytes * per_byte)
        throw Failure(QStringLiteral("画像ファイルが壊れています。ヘッダーが示す大きさ（%1×%2 画素）に対して、"
                                     "データ（%3 バイト）が少なすぎます。")
                          .arg(size.width())
                          .arg(size.height())
                          .arg(data_bytes));
}
