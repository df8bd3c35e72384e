#include "docx/document_impl.h"

#include <QDir>
#include <QFile>
#include <utility>

// The package: the main part found through the package relationships, the
// main part's relationships, the content types, the media parts, and the
// package written again with every other part carried over as it was.
namespace docx {

using namespace xml;

namespace {

constexpr const char* REL_OFFICE_DOCUMENT =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
constexpr const char* REL_IMAGE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

constexpr const char* CT_DOCUMENT = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
constexpr const char* CT_TEMPLATE = "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";

QString rels_part_of(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

QString content_type_of(const QString& format)
{
    return QStringLiteral("image/") + format;
}

} // namespace

// A relationship target resolved against the folder of its source part.
QString resolve_target(const QString& source_folder, const QString& target)
{
    QString path = target.startsWith(u'/') ? target.mid(1) : source_folder + target;
    path = QDir::cleanPath(path);
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    return path;
}

QString folder_of(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

QString Document::Impl::new_relationship_id()
{
    for (long long n = used_rel_ids.size() + 1;; ++n) {
        const QString id = QStringLiteral("rId%1").arg(n);
        if (!used_rel_ids.contains(id)) {
            used_rel_ids.insert(id);
            return id;
        }
    }
}

void Document::Impl::ensure_default_content_type(const QString& extension, const QString& content_type)
{
    pugi::xml_node types = content_types.document_element();
    pugi::xml_node last_default;
    for (pugi::xml_node entry : types.children()) {
        if (local_name(entry.name()) != "Default")
            continue;
        last_default = entry;
        if (from_xml(entry.attribute("Extension").value()).compare(extension, Qt::CaseInsensitive) == 0)
            return;
    }
    const std::string_view prefix = prefix_of(types.name());
    const std::string name = prefix.empty() ? std::string("Default") : qualified(prefix, "Default");
    pugi::xml_node added =
        last_default ? types.insert_child_after(name.c_str(), last_default) : types.prepend_child(name.c_str());
    added.append_attribute("Extension") = extension.toStdString().c_str();
    added.append_attribute("ContentType") = content_type.toStdString().c_str();
    content_types_changed = true;
}

std::vector<QString> Document::Impl::related_parts(const char* type) const
{
    std::vector<QString> parts;
    for (pugi::xml_node relation : rels.document_element().children()) {
        if (std::string_view(relation.attribute("Type").value()) == type &&
            std::string_view(relation.attribute("TargetMode").value()) != "External")
            parts.push_back(resolve_target(folder_of(main_part), from_xml(relation.attribute("Target").value())));
    }
    return parts;
}

Document::Document(std::unique_ptr<Impl> impl) : impl_(std::move(impl))
{
}
Document::~Document() = default;

std::unique_ptr<Document> Document::open(QByteArray package)
{
    auto impl = std::make_unique<Impl>();
    impl->package = std::move(package);
    impl->archive = std::make_unique<zip_io::SourceArchive>(impl->package);
    zip_io::SourceArchive& archive = *impl->archive;

    // The main part, through the package relationships.
    const std::optional<long long> package_rels = archive.find(QStringLiteral("_rels/.rels"));
    if (!package_rels)
        throw Error(QStringLiteral("パッケージにリレーションシップの部品がありません。"));
    const pugi::xml_document package_relations = parse_part(archive.read(*package_rels), QStringLiteral("_rels/.rels"));
    for (pugi::xml_node relation : package_relations.document_element().children()) {
        if (std::string_view(relation.attribute("Type").value()) == REL_OFFICE_DOCUMENT) {
            impl->main_part = resolve_target(QString(), from_xml(relation.attribute("Target").value()));
            break;
        }
    }
    if (impl->main_part.isEmpty())
        throw Error(QStringLiteral("パッケージに本文の部品が指定されていません。"));
    const std::optional<long long> main_index = archive.find(impl->main_part);
    if (!main_index)
        throw Error(QStringLiteral("本文の部品 %1 がありません。").arg(impl->main_part));
    impl->main_index = *main_index;
    impl->main_part = archive.entry_name(*main_index);

    // Its content type: a template becomes a document; macros are refused.
    const std::optional<long long> types_index = archive.find(QStringLiteral("[Content_Types].xml"));
    if (!types_index)
        throw Error(QStringLiteral("パッケージにコンテンツタイプがありません。"));
    impl->content_types_index = *types_index;
    impl->content_types = parse_part(archive.read(*types_index), QStringLiteral("[Content_Types].xml"));
    pugi::xml_node main_override;
    for (pugi::xml_node entry : impl->content_types.document_element().children()) {
        if (local_name(entry.name()) == "Override" &&
            from_xml(entry.attribute("PartName").value()).compare(u'/' + impl->main_part, Qt::CaseInsensitive) == 0)
            main_override = entry;
    }
    const std::string_view main_type = main_override.attribute("ContentType").value();
    if (main_type == CT_TEMPLATE) {
        main_override.attribute("ContentType").set_value(CT_DOCUMENT);
        impl->content_types_changed = true;
    } else if (main_type != CT_DOCUMENT) {
        throw Error(QStringLiteral("本文の部品のコンテンツタイプ「%1」はWord文書のものではありません。")
                        .arg(from_xml(std::string(main_type).c_str())));
    }

    impl->main = parse_part(archive.read(*main_index), impl->main_part);
    pugi::xml_node root = impl->main.document_element();
    impl->w = root_prefix(root, W_NS);
    if (impl->w.empty() || local_name(root.name()) != "document")
        throw Error(QStringLiteral("本文の部品 %1 はWord文書ではありません。").arg(impl->main_part));
    impl->body = root.child(impl->wn("body").c_str());
    if (!impl->body)
        throw Error(QStringLiteral("文書に本文がありません。"));
    impl->r = bind_prefix(root, R_NS, "r");
    impl->wp = bind_prefix(root, WP_NS, "wp");
    impl->a = bind_prefix(root, A_NS, "a");
    impl->pic = bind_prefix(root, PIC_NS, "pic");

    // The main part's relationships (created when it has none).
    impl->rels_part = rels_part_of(impl->main_part);
    impl->rels_index = archive.find(impl->rels_part);
    if (impl->rels_index) {
        impl->rels_part = archive.entry_name(*impl->rels_index);
        impl->rels = parse_part(archive.read(*impl->rels_index), impl->rels_part);
    } else {
        impl->rels.append_child("Relationships").append_attribute("xmlns") = RELS_NS;
        impl->rels_changed = true;
    }
    for (pugi::xml_node relation : impl->rels.document_element().children())
        impl->used_rel_ids.insert(from_xml(relation.attribute("Id").value()));

    return std::unique_ptr<Document>(new Document(std::move(impl)));
}

Picture Document::add_picture_file(const QString& path, const QString& format)
{
    static const QStringList known{QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("gif"),
                                   QStringLiteral("tiff"), QStringLiteral("bmp")};
    if (!known.contains(format))
        throw Error(QStringLiteral("%1 はJPEG・PNG・GIF・TIFF・BMPのどの画像でもありません。").arg(path));
    QFile file(path);

    if (!impl_->spool) {
        impl_->spool = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zumoreka-XXXXXX"));
        if (!impl_->spool->isValid()) {
            const QString text = impl_->spool->errorString();
            impl_->spool.reset();
            throw Error(QStringLiteral("画像の一時フォルダーを作れません: %1").arg(text));
        }
    }
    // A part name that neither the template nor an earlier picture uses: the
    // numbers only grow, skipping those the template has taken.
    const QString folder = folder_of(impl_->main_part);
    const QString media_folder = QStringLiteral("media/");
    QString name;
    do
        name = QStringLiteral("zm_image%1.%2").arg(++impl_->last_media_number).arg(format);
    while (impl_->archive->find(folder + media_folder + name));
    const QString target = media_folder + name;

    const QString spooled = impl_->spool->filePath(name);
    if (!file.rename(spooled))
        throw Error(QStringLiteral("%1 を %2 へ移せません: %3").arg(path, spooled, file.errorString()));
    zip_io::OutputEntry entry;
    entry.kind = zip_io::OutputEntry::Kind::file;
    entry.name = folder + target;
    entry.file_path = spooled;
    impl_->media.push_back(std::move(entry));

    const QString id = impl_->new_relationship_id();
    pugi::xml_node relations = impl_->rels.document_element();
    const std::string relationship_name = prefix_of(relations.name()).empty()
                                              ? std::string("Relationship")
                                              : qualified(prefix_of(relations.name()), "Relationship");
    pugi::xml_node relation = relations.append_child(relationship_name.c_str());
    relation.append_attribute("Id") = id.toStdString().c_str();
    relation.append_attribute("Type") = REL_IMAGE;
    relation.append_attribute("Target") = target.toStdString().c_str();
    impl_->rels_changed = true;
    impl_->ensure_default_content_type(format, content_type_of(format));
    return Picture{id};
}

void Document::save(const QString& path)
{
    std::vector<zip_io::OutputEntry> entries;
    const auto bytes_entry = [](const QString& name, QByteArray bytes) {
        zip_io::OutputEntry entry;
        entry.kind = zip_io::OutputEntry::Kind::bytes;
        entry.name = name;
        entry.bytes = std::move(bytes);
        return entry;
    };
    const long long count = impl_->archive->entry_count();
    entries.reserve(static_cast<size_t>(count) + impl_->media.size() + 1);
    for (long long i = 0; i < count; ++i) {
        const QString name = impl_->archive->entry_name(i);
        if (i == impl_->main_index) {
            entries.push_back(bytes_entry(name, serialize(impl_->main)));
        } else if (i == impl_->content_types_index && impl_->content_types_changed) {
            entries.push_back(bytes_entry(name, serialize(impl_->content_types)));
        } else if (impl_->rels_index && i == *impl_->rels_index && impl_->rels_changed) {
            entries.push_back(bytes_entry(name, serialize(impl_->rels)));
        } else {
            zip_io::OutputEntry entry;
            entry.kind = zip_io::OutputEntry::Kind::copy;
            entry.name = name;
            entry.source_index = i;
            entries.push_back(std::move(entry));
        }
    }
    if (!impl_->rels_index)
        entries.push_back(bytes_entry(impl_->rels_part, serialize(impl_->rels)));
    for (const zip_io::OutputEntry& picture : impl_->media)
        entries.push_back(picture);
    zip_io::write_archive(path, *impl_->archive, entries);
}

} // namespace docx
