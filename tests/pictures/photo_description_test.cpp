#include "pictures/photo_description.h"

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The six places a description may stand, in the order they are read.
enum Source { xmp_description, exif_description, xp_comment, xmp_title, xp_title, iptc_caption, source_count };

// What a fixture holds in each place; null where the place is absent.
using Texts = std::array<const char*, source_count>;

struct Metadata {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
};

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A language alternative: {"x-default", "text"}, ...
void set_lang_alt(Exiv2::XmpData& xmp, const char* key,
                  std::initializer_list<std::pair<const char*, const char*>> alternatives)
{
    const auto value = Exiv2::Value::create(Exiv2::langAlt);
    for (const auto& [language, words] : alternatives)
        value->read(std::string("lang=") + language + " " + words);
    xmp.add(Exiv2::XmpKey(key), value.get());
}

// Windows' XP tags: UTF-16LE bytes with the NUL that Windows puts at the end.
void set_xp(Exiv2::ExifData& exif, const char* key, const QString& words)
{
    QByteArray bytes(reinterpret_cast<const char*>(words.utf16()), words.size() * 2);
    bytes.append(2, '\0');
    const auto value = Exiv2::Value::create(Exiv2::unsignedByte);
    value->read(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()), Exiv2::littleEndian);
    exif.add(Exiv2::ExifKey(key), value.get());
}

// Raw bytes as an EXIF ASCII text, with its terminating NUL.
void set_ascii(Exiv2::ExifData& exif, const char* key, const std::string& bytes)
{
    const auto value = Exiv2::Value::create(Exiv2::asciiString);
    value->read(bytes);
    exif.add(Exiv2::ExifKey(key), value.get());
}

Metadata metadata_of(const Texts& texts)
{
    Metadata m;
    if (texts[xmp_description])
        set_lang_alt(m.xmp, "Xmp.dc.description", {{"x-default", texts[xmp_description]}});
    if (texts[exif_description])
        set_ascii(m.exif, "Exif.Image.ImageDescription", texts[exif_description]);
    if (texts[xp_comment])
        set_xp(m.exif, "Exif.Image.XPComment", text(texts[xp_comment]));
    if (texts[xmp_title])
        set_lang_alt(m.xmp, "Xmp.dc.title", {{"x-default", texts[xmp_title]}});
    if (texts[xp_title])
        set_xp(m.exif, "Exif.Image.XPTitle", text(texts[xp_title]));
    if (texts[iptc_caption]) {
        m.iptc["Iptc.Envelope.CharacterSet"] = "\x1b%G"; // UTF-8
        m.iptc["Iptc.Application2.Caption"] = std::string(texts[iptc_caption]);
    }
    return m;
}

QImage small_picture()
{
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    return picture;
}

// A small picture in `format` ("JPEG", "PNG") with `m` written into it by Exiv2.
QByteArray picture_with(const Metadata& m, const char* format = "JPEG")
{
    QByteArray plain;
    QBuffer buffer(&plain);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(small_picture().save(&buffer, format));
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(plain.constData()), long(plain.size()));
    image->setExifData(m.exif);
    image->setIptcData(m.iptc);
    image->setXmpData(m.xmp);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf written = io.read(long(io.size()));
    return QByteArray(reinterpret_cast<const char*>(written.pData_), qsizetype(written.size_));
}

class PhotoDescription : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); }

    // The description read from `bytes` written to a file.
    QString description_of_file(const QByteArray& bytes, const QString& name = QStringLiteral("photo.jpg"))
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        return photo_description(path);
    }

    QTemporaryDir dir_;
};

TEST_F(PhotoDescription, ReadsEachSourceOnItsOwn)
{
    const struct {
        const char* name;
        Source source;
        const char* stored;
        const char* read;
    } cases[] = {
        {"XMP dc:description", xmp_description, "港の朝\n二行目", "港の朝\n二行目"},
        {"EXIF ImageDescription", exif_description, "Harbour at dawn", "Harbour at dawn"},
        {"EXIF ImageDescription in UTF-8", exif_description, "港の朝", "港の朝"},
        {"EXIF ImageDescription in Latin-1", exif_description, "Caf\xe9 au lait", "Café au lait"},
        {"XPComment", xp_comment, "富士山、朝 7 時", "富士山、朝 7 時"},
        {"XMP dc:title", xmp_title, "題名", "題名"},
        {"XPTitle", xp_title, "Windows の題名", "Windows の題名"},
        {"IPTC Caption-Abstract", iptc_caption, "キャプション, \"引用\"", "キャプション, \"引用\""},
        {"white space at the ends goes", exif_description, "  Padded\t ", "Padded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Texts texts{};
        texts[c.source] = c.stored;
        EXPECT_EQ(description_of_file(picture_with(metadata_of(texts))), text(c.read));
    }
}

TEST_F(PhotoDescription, TakesTheFirstUsableSourceInOrder)
{
    // Placeholders, white space and empty texts are passed over.
    const struct {
        const char* name;
        Texts texts;
        const char* read;
    } cases[] = {
        {"every source",
         {"description", "image description", "comment", "title", "xp title", "caption"},
         "description"},
        {"no XMP description",
         {nullptr, "image description", "comment", "title", "xp title", "caption"},
         "image description"},
        {"camera's ImageDescription",
         {"", "OLYMPUS DIGITAL CAMERA         ", "comment", "title", "xp title", "caption"},
         "comment"},
        {"white space and NULs", {"  \u3000 ", "\t", "", "題名", "xp title", "caption"}, "題名"},
        {"placeholders down to the title",
         {"SONY DSC", "Exif_JPEG_PICTURE", "default", "  ", "xp title", "caption"},
         "xp title"},
        {"only the caption", {"DIGITAL CAMERA", "", "   ", "KONICA MINOLTA DIGITAL CAMERA", "", "caption"}, "caption"},
        {"nothing usable", {"", "MINOLTA DIGITAL CAMERA", "", " ", "", "   "}, ""},
        {"no metadata", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(description_of_file(picture_with(metadata_of(c.texts))), text(c.read));
    }
}

// A JPEG whose XMP packet is `packet` as it stands: Exiv2's own writer would
// pass language alternatives through the XMP toolkit, which makes x-default
// follow the other languages.
QByteArray jpeg_with_xmp_packet(const std::string& packet)
{
    QByteArray plain;
    QBuffer buffer(&plain);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(small_picture().save(&buffer, "JPEG"));
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(plain.constData()), long(plain.size()));
    image->setXmpPacket(packet);
    image->writeXmpFromPacket(true);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf written = io.read(long(io.size()));
    return QByteArray(reinterpret_cast<const char*>(written.pData_), qsizetype(written.size_));
}

// An XMP packet whose dc:description holds `items`: <rdf:li xml:lang="…">…</rdf:li>…
std::string description_packet(const std::string& items)
{
    return R"(<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/">
<dc:description><rdf:Alt>)" +
           items + R"(</rdf:Alt></dc:description>
</rdf:Description></rdf:RDF></x:xmpmeta>
<?xpacket end="w"?>)";
}

TEST_F(PhotoDescription, LanguageAlternativesTakeTheDefaultFirst)
{
    const struct {
        const char* name;
        const char* items;
        const char* read;
    } cases[] = {
        {"default among others",
         R"(<rdf:li xml:lang="ja-JP">日本語</rdf:li><rdf:li xml:lang="x-default">Harbour</rdf:li>)"
         R"(<rdf:li xml:lang="en-US">English</rdf:li>)",
         "Harbour"},
        {"empty default", R"(<rdf:li xml:lang="x-default">   </rdf:li><rdf:li xml:lang="ja-JP">日本語</rdf:li>)",
         "日本語"},
        {"no default", R"(<rdf:li xml:lang="en-US"> </rdf:li><rdf:li xml:lang="ja-JP">日本語</rdf:li>)", "日本語"},
        {"placeholder default",
         R"(<rdf:li xml:lang="x-default">OLYMPUS DIGITAL CAMERA</rdf:li><rdf:li xml:lang="ja-JP">港</rdf:li>)", "港"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(photo_description_of(jpeg_with_xmp_packet(description_packet(c.items))), text(c.read));
    }
}

TEST_F(PhotoDescription, ReadsPngAsWellAsJpeg)
{
    Texts xmp{};
    xmp[xmp_description] = "PNG の説明";
    EXPECT_EQ(description_of_file(picture_with(metadata_of(xmp), "PNG"), QStringLiteral("a.png")),
              QStringLiteral("PNG の説明"));
    Texts exif{};
    exif[xp_comment] = "PNG のコメント";
    EXPECT_EQ(description_of_file(picture_with(metadata_of(exif), "PNG"), QStringLiteral("b.png")),
              QStringLiteral("PNG のコメント"));
}

TEST_F(PhotoDescription, OtherFilesDescribeNothing)
{
    Texts texts{};
    texts[xmp_description] = "説明";
    const QByteArray described = picture_with(metadata_of(texts));
    ASSERT_EQ(photo_description_of(described), QStringLiteral("説明"));

    EXPECT_EQ(photo_description(dir_.filePath(QStringLiteral("missing.jpg"))), QString());
    EXPECT_EQ(photo_description(dir_.path()), QString());
    EXPECT_EQ(description_of_file(QByteArray(), QStringLiteral("empty.jpg")), QString());
    EXPECT_EQ(description_of_file("Der Goalie bin ig", QStringLiteral("text.jpg")), QString());
    // Cut inside its metadata: what Exiv2 cannot read is no description.
    EXPECT_EQ(description_of_file(described.left(40), QStringLiteral("cut.jpg")), QString());
}

// What exiftool writes into one photo: `arguments`, in which "VALUE" stands
// for a file that holds `value` (exiftool's "-TAG<=FILE" writes a file's
// bytes as they are, where "-TAG=TEXT" would convert them).
struct ExiftoolWrite {
    QStringList arguments;
    QByteArray value;
};

// Small JPEGs in `dir` with what exiftool wrote, one per write, in their
// order; a single exiftool process writes them all ("-execute" between).
std::vector<QByteArray> written_by_exiftool(const QString& exiftool, const QTemporaryDir& dir,
                                            const std::vector<ExiftoolWrite>& writes)
{
    QStringList command{QStringLiteral("-q"), QStringLiteral("-overwrite_original")};
    std::vector<QString> photos;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const QString photo = dir.filePath(QStringLiteral("exiftool-%1.jpg").arg(i));
        const QString value_file = dir.filePath(QStringLiteral("value-%1.bin").arg(i));
        EXPECT_TRUE(small_picture().save(photo, "JPEG"));
        QFile file(value_file);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(writes[i].value) == writes[i].value.size());
        if (i > 0)
            command << QStringLiteral("-execute") << QStringLiteral("-q") << QStringLiteral("-overwrite_original");
        for (QString argument : writes[i].arguments)
            command << argument.replace(QStringLiteral("VALUE"), value_file);
        command << photo;
        photos.push_back(photo);
    }
    QProcess process;
    process.start(exiftool, command);
    EXPECT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    std::vector<QByteArray> written;
    for (const QString& photo : photos) {
        QFile file(photo);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        written.push_back(file.readAll());
    }
    return written;
}

TEST_F(PhotoDescription, ReadsEveryEncodingThatExiftoolWrites)
{
    const QString exiftool = QStandardPaths::findExecutable(QStringLiteral("exiftool"));
    if (exiftool.isEmpty())
        GTEST_SKIP() << "exiftool is not installed (Debian libimage-exiftool-perl; scripts/install-deps)";
    // 桜の写真 in Shift_JIS and in EUC-JP.
    const QByteArray shift_jis("\x8D\xF7\x82\xCC\x8E\xCA\x90\x5E");
    const QByteArray euc_jp("\xBA\xF9\xA4\xCE\xBC\xCC\xBF\xBF");
    const QString exif = QStringLiteral("-EXIF:ImageDescription<=VALUE");
    const QString iptc = QStringLiteral("-IPTC:Caption-Abstract<=VALUE");
    // exiftool converts IPTC text to Latin-1 unless told that it is UTF-8
    // already; so told, it writes the bytes as they are.
    const QStringList iptc_as_is{QStringLiteral("-charset"), QStringLiteral("iptc=UTF8"), iptc};
    const QStringList iptc_marked{QStringLiteral("-IPTC:CodedCharacterSet=UTF8"), iptc};
    const struct {
        const char* name;
        QStringList arguments;
        QByteArray value;
        const char* read;
    } cases[] = {
        {"EXIF in UTF-8", {exif}, "港の朝", "港の朝"},
        {"EXIF in Shift_JIS", {exif}, shift_jis, "桜の写真"},
        {"EXIF in EUC-JP", {exif}, euc_jp, "桜の写真"},
        {"EXIF in Latin-1, as exiftool converts it",
         {QStringLiteral("-charset"), QStringLiteral("exif=Latin"),
          QStringLiteral("-EXIF:ImageDescription=Café crème")},
         "",
         "Café crème"},
        {"EXIF in Latin-1, letters that pair into Shift_JIS kanji",
         {exif},
         "Cr\xE8me br\xFBl\xE9"
         "e",
         "Crème brûlée"},
        {"IPTC marked UTF-8", iptc_marked, "港の朝", "港の朝"},
        {"IPTC marked UTF-8 holding Latin-1: the marker wins", iptc_marked, "Caf\xE9", "Caf\uFFFD"},
        {"IPTC unmarked in UTF-8", iptc_as_is, "港の朝", "港の朝"},
        {"IPTC unmarked in Shift_JIS", iptc_as_is, shift_jis, "桜の写真"},
        {"IPTC unmarked in EUC-JP", iptc_as_is, euc_jp, "桜の写真"},
        {"IPTC unmarked in Latin-1, as exiftool converts it",
         {QStringLiteral("-IPTC:Caption-Abstract=Café au lait")},
         "",
         "Café au lait"},
        {"control characters go, line breaks stay",
         {exif},
         "Line\x01 one\x1B\x7F\r\nTab\there",
         "Line one\r\nTab here"},
        {"Latin-1's control characters go", {exif}, "x\x85y\x9F", "xy"},
        {"control characters amid Shift_JIS", {exif}, "\x8D\xF7\x07\x82\xCC", "桜の"},
    };
    std::vector<ExiftoolWrite> writes;
    for (const auto& c : cases)
        writes.push_back({c.arguments, c.value});
    const std::vector<QByteArray> photos = written_by_exiftool(exiftool, dir_, writes);
    ASSERT_EQ(photos.size(), std::size(cases));
    for (std::size_t i = 0; i < photos.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(photo_description_of(photos[i]), text(cases[i].read));
    }
}

TEST(CameraPlaceholder, KnowsTheCamerasTextsWhateverTheirCaseAndSpacing)
{
    const struct {
        const char* text;
        bool placeholder;
    } cases[] = {
        {"OLYMPUS DIGITAL CAMERA", true},
        {"OLYMPUS DIGITAL CAMERA         ", true},
        {"olympus digital camera", true},
        {" OLYMPUS  DIGITAL\tCAMERA ", true},
        {"SONY DSC", true},
        {"\u3000default\u3000", true},
        {"Default", true},
        {"Exif_JPEG_PICTURE", true},
        {"KONICA MINOLTA DIGITAL CAMERA", true},
        {"MINOLTA DIGITAL CAMERA", true},
        {"SANYO DIGITAL CAMERA", true},
        {"DIGITAL CAMERA", true},
        // Words of the user's own.
        {"Olympus digital camera club outing", false},
        {"SONY", false},
        {"DSC", false},
        {"defaults", false},
        {"デフォルト", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_camera_placeholder(text(c.text)), c.placeholder);
    }
}

TEST(PhotoDescriptionOfRealPhotos, ReadsWhatTheCamerasAndEditorsWrote)
{
    // As exiftool shows them: no_exif.jpg has the same words in XMP, EXIF,
    // the XP tags and IPTC; the others hold padded camera texts or blanks.
    const struct {
        const char* file;
        const char* read;
    } cases[] = {
        {"no_exif.jpg", "Der Goalie bin ig"},
        {"olympus-c960.jpg", ""},   // "OLYMPUS DIGITAL CAMERA" padded with spaces
        {"sanyo-vpcg250.jpg", ""},  // "SANYO DIGITAL CAMERA"
        {"nikon-e950.jpg", ""},     // ten spaces
        {"sony-cybershot.jpg", ""}, // thirty-one spaces
        {"Canon_40D.jpg", ""},      // none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(photo_description(QStringLiteral(TESTDATA_DIR "/photos/camera/") + QString::fromUtf8(c.file)),
                  text(c.read));
    }
}

// `picture` as a HEIC with the given EXIF and XMP items, through libheif's encoder.
QByteArray heic_with(const Metadata& m)
{
    const QImage picture = small_picture().convertToFormat(QImage::Format_RGB888);
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    EXPECT_EQ(heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code, heif_error_Ok);
    heif_image* image = nullptr;
    heif_image_create(picture.width(), picture.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, picture.width(), picture.height(), 8);
    int stride = 0;
    uint8_t* pixels = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(pixels + y * stride, picture.constScanLine(y), size_t(picture.width()) * 3);
    heif_image_handle* handle = nullptr;
    EXPECT_EQ(heif_context_encode_image(context, image, encoder, nullptr, &handle).code, heif_error_Ok);
    if (!m.exif.empty()) {
        Exiv2::Blob tiff;
        Exiv2::ExifParser::encode(tiff, Exiv2::littleEndian, m.exif);
        EXPECT_EQ(heif_context_add_exif_metadata(context, handle, tiff.data(), int(tiff.size())).code, heif_error_Ok);
    }
    if (!m.xmp.empty()) {
        std::string packet;
        EXPECT_EQ(Exiv2::XmpParser::encode(packet, m.xmp), 0);
        EXPECT_EQ(heif_context_add_XMP_metadata(context, handle, packet.data(), int(packet.size())).code,
                  heif_error_Ok);
    }
    QByteArray out;
    heif_writer writer{};
    writer.writer_api_version = 1;
    writer.write = [](heif_context*, const void* data, size_t size, void* userdata) {
        static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
        return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
    };
    EXPECT_EQ(heif_context_write(context, &writer, &out).code, heif_error_Ok);
    heif_image_handle_release(handle);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return out;
}

TEST_F(PhotoDescription, ReadsTheExifAndXmpItemsOfHeif)
{
    if (!heif_have_encoder_for_format(heif_compression_HEVC))
        GTEST_SKIP() << "this libheif has no HEVC encoder (the Windows build decodes only)";
    const struct {
        const char* name;
        Texts texts;
        const char* read;
    } cases[] = {
        {"XMP before EXIF", {"XMP の説明", "EXIF description", nullptr, nullptr, nullptr, nullptr}, "XMP の説明"},
        {"EXIF alone", {nullptr, "EXIF description", nullptr, nullptr, nullptr, nullptr}, "EXIF description"},
        {"XP tags", {nullptr, "SONY DSC", nullptr, nullptr, "題名", nullptr}, "題名"},
        {"XMP title after an EXIF placeholder",
         {nullptr, "default", nullptr, "XMP 題名", nullptr, nullptr},
         "XMP 題名"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(description_of_file(heic_with(metadata_of(c.texts)), QStringLiteral("photo.heic")), text(c.read));
    }
}

} // namespace
