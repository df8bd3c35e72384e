#include "docx/document_impl.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Pictures: the DrawingML inline picture that shows a picture part in a run.
namespace docx {

using namespace xml;

namespace {

// Finds the id attributes of docPr elements (any prefix) in XML fed in
// pieces, without building a tree. It reads tags only roughly (a docPr inside
// a comment counts too), which can only raise the first id given out.
class DrawingIdScanner {
public:
    void feed(std::string_view bytes)
    {
        for (const char c : bytes)
            step(c);
    }
    void reset()
    {
        state_ = State::text;
        quote_ = 0;
    }
    long long highest() const { return highest_; }

private:
    enum class State { text, tag_name, other_tag, attributes, attribute_name, before_equals, before_value, value };

    static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    void step(char c)
    {
        switch (state_) {
        case State::text:
            if (c == '<') {
                name_.clear();
                state_ = State::tag_name;
            }
            break;
        case State::tag_name:
            if (!is_space(c) && c != '/' && c != '>') {
                keep(name_, c);
            } else if (local_name(name_) == "docPr" && is_space(c)) {
                state_ = State::attributes;
            } else {
                state_ = c == '>' ? State::text : State::other_tag;
            }
            break;
        case State::other_tag:
            if (quote_ != 0) {
                if (c == quote_)
                    quote_ = 0;
            } else if (c == '"' || c == '\'') {
                quote_ = c;
            } else if (c == '>') {
                state_ = State::text;
            }
            break;
        case State::attributes:
        case State::before_equals:
            if (c == '>') {
                state_ = State::text;
            } else if (c == '=' && state_ == State::before_equals) {
                state_ = State::before_value;
            } else if (!is_space(c) && c != '/') {
                name_.clear();
                keep(name_, c);
                state_ = State::attribute_name;
            }
            break;
        case State::attribute_name:
            if (c == '=')
                state_ = State::before_value;
            else if (c == '>')
                state_ = State::text;
            else if (is_space(c))
                state_ = State::before_equals;
            else
                keep(name_, c);
            break;
        case State::before_value:
            if (c == '"' || c == '\'') {
                quote_ = c;
                value_.clear();
                state_ = State::value;
            } else if (c == '>') {
                state_ = State::text;
            }
            break;
        case State::value:
            if (c != quote_) {
                keep(value_, c);
                break;
            }
            quote_ = 0;
            if (name_ == "id")
                take(value_);
            state_ = State::attributes;
            break;
        }
    }

    // Names and values that matter here are short; longer ones are cut and so never match.
    static void keep(std::string& text, char c)
    {
        if (text.size() < 64)
            text += c;
    }

    static std::string_view local_name(std::string_view name)
    {
        const size_t colon = name.find(':');
        return colon == std::string_view::npos ? name : name.substr(colon + 1);
    }

    // Leading digits, as an XML reader of integers takes them; ids beyond
    // 32 bits are no valid drawing ids and cannot meet the ones given out.
    void take(std::string_view value)
    {
        while (!value.empty() && is_space(value.front()))
            value.remove_prefix(1);
        long long id = 0;
        for (const char c : value) {
            if (c < '0' || c > '9')
                break;
            id = id * 10 + (c - '0');
            if (id > 0xFFFFFFFFLL)
                return;
        }
        highest_ = std::max(highest_, id);
    }

    State state_ = State::text;
    char quote_ = 0;
    std::string name_;
    std::string value_;
    long long highest_ = 0;
};

} // namespace

// Ids of drawing objects must be unique across the package: start above
// every wp:docPr id of the parts that can hold drawings.
long long Document::Impl::take_drawing_id()
{
    if (!next_drawing_id) {
        static constexpr const char* types[] = {
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header",
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer",
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes",
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/endnotes",
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments"};
        std::vector<QString> parts{main_part};
        for (const char* type : types) {
            for (const QString& part : related_parts(type))
                parts.push_back(part);
        }
        DrawingIdScanner scanner;
        QSet<long long> scanned;
        for (const QString& part : parts) {
            const std::optional<long long> index = archive->find(part);
            if (!index || scanned.contains(*index))
                continue;
            scanned.insert(*index);
            scanner.reset();
            archive->stream(*index, [&scanner](std::string_view piece) { scanner.feed(piece); });
        }
        next_drawing_id = scanner.highest() + 1;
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
