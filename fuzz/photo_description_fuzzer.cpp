// Photos' own descriptions: any picture's metadata (photo_description_of),
// and any bytes as a metadata text with and without IPTC's UTF-8 marker.
// No control character but a line break may come out.
#include "pictures/photo_description.h"
#include "pictures/text_encoding.h"

namespace {

void check_clean(const QString& text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control && c != u'\n' && c != u'\r')
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    check_clean(photo_description_of(bytes));
    for (const TextMarker marker : {TextMarker::none, TextMarker::utf8})
        check_clean(without_control_characters(decode_metadata_text(bytes, marker)));
    (void)decode_japanese(bytes);
    return 0;
}
