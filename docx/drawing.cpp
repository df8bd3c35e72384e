#include "docx/document_impl.h"

#include <algorithm>
#include <cstring>

// Pictures: the format of a picture file, and the DrawingML inline picture
// that shows a picture part in a run.
namespace docx {

using namespace xml;

QString picture_format(const QByteArray& head)
{
    const auto starts = [&head](std::string_view magic) {
        return head.size() >= qsizetype(magic.size()) && std::memcmp(head.constData(), magic.data(), magic.size()) == 0;
    };
    if (starts("\xFF\xD8\xFF"))
        return QStringLiteral("jpeg");
    if (starts("\x89PNG\r\n\x1A\n"))
        return QStringLiteral("png");
    if (starts("GIF87a") || starts("GIF89a"))
        return QStringLiteral("gif");
    if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4)))
        return QStringLiteral("tiff");
    if (starts("BM"))
        return QStringLiteral("bmp");
    return {};
}

// Ids of drawing objects must be unique across the package: start above
// every wp:docPr id any part of the template uses.
long long Document::Impl::take_drawing_id()
{
    if (!next_drawing_id) {
        long long highest = 0;
        for (long long i = 0; i < archive->entry_count(); ++i) {
            if (!archive->entry_name(i).endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive))
                continue;
            const QByteArray data = archive->read(i);
            if (!data.contains("docPr"))
                continue;
            pugi::xml_document part;
            if (!part.load_buffer(data.constData(), static_cast<size_t>(data.size()), PARSE_OPTIONS))
                continue;
            for (pugi::xpath_node found : part.select_nodes("//*[local-name()='docPr']")) {
                const long long id = found.node().attribute("id").as_llong(0);
                highest = std::max(highest, id);
            }
        }
        next_drawing_id = highest + 1;
    }
    return (*next_drawing_id)++;
}

void Run::add_picture(const Picture& picture, long long cx, long long cy, const QString& description)
{
    if (cx < 1 || cy < 1 || cx > MAX_EMU || cy > MAX_EMU)
        throw Error(QStringLiteral("画像の大きさ %1 × %2 EMU は扱える範囲を超えています。").arg(cx).arg(cy));
    auto& impl = this->impl();
    const long long id = impl.take_drawing_id();
    const std::string descr = xml_text(description);
    const std::string name = "Picture " + std::to_string(id);
    const auto wp = [&](std::string_view local) { return qualified(impl.wp, local); };
    const auto a = [&](std::string_view local) { return qualified(impl.a, local); };
    const auto pic = [&](std::string_view local) { return qualified(impl.pic, local); };

    pugi::xml_node inline_node = node().append_child(impl.wn("drawing").c_str()).append_child(wp("inline").c_str());
    for (const char* distance : {"distT", "distB", "distL", "distR"})
        inline_node.append_attribute(distance) = 0;
    pugi::xml_node extent = inline_node.append_child(wp("extent").c_str());
    extent.append_attribute("cx") = cx;
    extent.append_attribute("cy") = cy;
    pugi::xml_node effect = inline_node.append_child(wp("effectExtent").c_str());
    for (const char* side : {"l", "t", "r", "b"})
        effect.append_attribute(side) = 0;
    pugi::xml_node properties = inline_node.append_child(wp("docPr").c_str());
    properties.append_attribute("id") = id;
    properties.append_attribute("name") = name.c_str();
    properties.append_attribute("descr") = descr.c_str();
    inline_node.append_child(wp("cNvGraphicFramePr").c_str())
        .append_child(a("graphicFrameLocks").c_str())
        .append_attribute("noChangeAspect") = 1;

    pugi::xml_node data = inline_node.append_child(a("graphic").c_str()).append_child(a("graphicData").c_str());
    data.append_attribute("uri") = PIC_NS;
    pugi::xml_node pic_node = data.append_child(pic("pic").c_str());
    pugi::xml_node non_visual = pic_node.append_child(pic("nvPicPr").c_str());
    pugi::xml_node c_nv_pr = non_visual.append_child(pic("cNvPr").c_str());
    c_nv_pr.append_attribute("id") = 0;
    c_nv_pr.append_attribute("name") = descr.c_str();
    non_visual.append_child(pic("cNvPicPr").c_str());
    pugi::xml_node fill = pic_node.append_child(pic("blipFill").c_str());
    fill.append_child(a("blip").c_str()).append_attribute(qualified(impl.r, "embed").c_str()) =
        picture.relationship_id.toStdString().c_str();
    fill.append_child(a("stretch").c_str()).append_child(a("fillRect").c_str());
    pugi::xml_node shape = pic_node.append_child(pic("spPr").c_str());
    pugi::xml_node transform = shape.append_child(a("xfrm").c_str());
    pugi::xml_node offset = transform.append_child(a("off").c_str());
    offset.append_attribute("x") = 0;
    offset.append_attribute("y") = 0;
    pugi::xml_node ext = transform.append_child(a("ext").c_str());
    ext.append_attribute("cx") = cx;
    ext.append_attribute("cy") = cy;
    pugi::xml_node geometry = shape.append_child(a("prstGeom").c_str());
    geometry.append_attribute("prst") = "rect";
    geometry.append_child(a("avLst").c_str());
}

} // namespace docx
