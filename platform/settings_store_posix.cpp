#include "platform/settings_store.h"

#include "platform/config_home_posix.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace platform {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

enum class FileState { missing, unreadable, read };

// Reads the whole file into `text`.
FileState read_file(const fs::path& path, std::string& text)
{
    std::error_code error;
    const auto status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found)
        return FileState::missing;
    if (error || status.type() != fs::file_type::regular)
        return FileState::unreadable;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return FileState::unreadable;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
        return FileState::unreadable;
    return FileState::read;
}

// A member's value: a text, as every value this program writes is, or any
// other JSON value as parsed (a nested object's members sorted by name, as
// nlohmann::json keeps them).
using Value = std::variant<std::string, Json>;

// The members of a settings file in file order, looked up by name. A later
// member of the same name replaces an earlier one in its place. A file of
// many thousands of list entries loads in linear time.
class Members {
public:
    // The members of `text`; none when the text is not a JSON object.
    static Members parse(const std::string& text);

    const Value* find(std::string_view name) const
    {
        if (slots_.empty())
            return nullptr;
        const std::size_t slot = slots_[slot_of(name)];
        return slot == 0 ? nullptr : &members_[slot - 1].value;
    }

    // The value of member `name`, added as the last member (an empty text)
    // when missing. Valid until the next member is added.
    Value& slot(const std::string& name)
    {
        if (2 * (members_.size() + 1) > slots_.size())
            grow();
        std::size_t& slot = slots_[slot_of(name)];
        if (slot == 0) {
            members_.push_back({name, {}});
            slot = members_.size();
        }
        return members_[slot - 1].value;
    }

    void set(const std::string& name, const std::string& text) { slot(name) = text; }

    // The object as JSON text indented by two spaces, members in order.
    // Invalid UTF-8 comes out as U+FFFD.
    std::string dump() const
    {
        if (members_.empty())
            return "{}";
        std::string out;
        // nlohmann::json's own serializer, as Json::dump() uses it, appends
        // each name and value to `out` between the punctuation written here.
        nlohmann::detail::serializer<Json> serializer(nlohmann::detail::output_adapter<char>(out), ' ',
                                                      Json::error_handler_t::replace);
        // Names and texts go through one JSON string, so that they are
        // escaped without a copy of their own.
        Json text = std::string();
        std::string& buffer = text.get_ref<std::string&>();
        const auto dump_text = [&](const std::string& value) {
            buffer = value;
            serializer.dump(text, false, false, 0);
        };
        out += '{';
        for (std::size_t i = 0; i < members_.size(); ++i) {
            const auto& [name, value] = members_[i];
            out += i == 0 ? "\n  " : ",\n  ";
            dump_text(name);
            out += ": ";
            if (const auto* member_text = std::get_if<std::string>(&value))
                dump_text(*member_text);
            else // a nested value's own lines move in by one level
                serializer.dump(std::get<Json>(value), true, false, 2, 2);
        }
        out += "\n}";
        return out;
    }

private:
    struct Member {
        std::string name;
        Value value;
    };

    // The index of `name` in slots_: the slot that holds its member, or the
    // empty one where it goes.
    std::size_t slot_of(std::string_view name) const
    {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = std::hash<std::string_view>()(name) & mask;; i = (i + 1) & mask) {
            if (slots_[i] == 0 || members_[slots_[i] - 1].name == name)
                return i;
        }
    }

    // Doubles the table, and gives members_ room for as many members as the
    // table takes before it grows again. The first table holds the hundred
    // or so members that this program writes.
    void grow()
    {
        slots_.assign(std::max<std::size_t>(256, 2 * slots_.size()), 0);
        members_.reserve(slots_.size() / 2);
        for (std::size_t i = 0; i < members_.size(); ++i)
            slots_[slot_of(members_[i].name)] = i + 1;
    }

    std::vector<Member> members_;
    // The members by name, without a node per member: a hash table with
    // linear probing, a power of two in size and at most half full. A slot
    // holds a member's position in members_ plus one, or 0 when empty.
    std::vector<std::size_t> slots_;
};

// Takes the events of nlohmann::json's parser over a settings file and puts
// the top object's members into `members` as they come. A nested object or
// array is built by nlohmann::json's own builder in its member's value. Any
// top value but an object stops the parse: it has no members.
class MemberParser {
public:
    explicit MemberParser(Members& members) : members_(members) {}

    bool null() { return depth_ > 1 ? nested_->null() : member_value(nullptr); }
    bool boolean(bool value) { return depth_ > 1 ? nested_->boolean(value) : member_value(value); }
    bool number_integer(Json::number_integer_t value)
    {
        return depth_ > 1 ? nested_->number_integer(value) : member_value(value);
    }
    bool number_unsigned(Json::number_unsigned_t value)
    {
        return depth_ > 1 ? nested_->number_unsigned(value) : member_value(value);
    }
    bool number_float(Json::number_float_t value, const Json::string_t& text)
    {
        return depth_ > 1 ? nested_->number_float(value, text) : member_value(value);
    }
    bool string(Json::string_t& value)
    {
        if (depth_ > 1)
            return nested_->string(value);
        if (depth_ == 0)
            return false;
        // Copied rather than moved: the parser keeps its buffer for the next
        // token, and a repeated member reuses the text's own.
        *member_ = value;
        return true;
    }
    bool binary(Json::binary_t&) { return false; } // not in JSON text
    bool key(Json::string_t& name)
    {
        if (depth_ > 1)
            return nested_->key(name);
        member_ = &members_.slot(name);
        return true;
    }
    bool start_object(std::size_t count)
    {
        if (depth_++ == 0)
            return true; // the settings object itself
        return nested().start_object(count);
    }
    bool start_array(std::size_t count)
    {
        if (depth_++ == 0)
            return false;
        return nested().start_array(count);
    }
    bool end_object()
    {
        if (--depth_ == 0)
            return true;
        return end_nested(nested_->end_object());
    }
    bool end_array()
    {
        --depth_;
        return end_nested(nested_->end_array());
    }
    template <typename Exception> bool parse_error(std::size_t, const std::string&, const Exception&) { return false; }

private:
    using Builder = nlohmann::detail::json_sax_dom_parser<Json>;

    bool member_value(Json value)
    {
        if (depth_ == 0)
            return false;
        *member_ = std::move(value);
        return true;
    }

    // The builder of the nested value being parsed, started at its first
    // event (`depth_` is already that value's).
    Builder& nested()
    {
        if (depth_ == 2)
            nested_.emplace(member_->emplace<Json>(), /*allow_exceptions=*/false);
        return *nested_;
    }

    bool end_nested(bool built)
    {
        if (depth_ == 1)
            nested_.reset();
        return built;
    }

    Members& members_;
    // 0 before the top object, 1 among its members, more within a nested value.
    int depth_ = 0;
    // The value of the member being parsed; no member is added before it
    // ends.
    Value* member_ = nullptr;
    std::optional<Builder> nested_;
};

Members Members::parse(const std::string& text)
{
    Members members;
    MemberParser parser(members);
    if (!Json::sax_parse(text, &parser))
        return Members();
    return members;
}

bool write_all(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Writes `text` to a fresh temporary file beside `path` and renames it over
// `path`, so that the file is either the old one or the complete new one.
bool replace_file(const fs::path& path, const std::string& text)
{
    std::string temp = path.string() + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    const bool written = write_all(fd, text) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

class JsonReader final : public SettingsReader {
public:
    explicit JsonReader(Members members) : members_(std::move(members)) {}

    std::optional<std::string> read(const std::string& name) const override
    {
        const Value* member = members_.find(name);
        const std::string* text = member ? std::get_if<std::string>(member) : nullptr;
        if (!text)
            return std::nullopt;
        return *text;
    }

private:
    Members members_;
};

// Writes the members at close() through `put`, which stores the whole text.
class JsonWriter final : public SettingsWriter {
public:
    using Put = std::function<bool(std::string text)>;

    JsonWriter(Put put, Members members, bool exists)
        : put_(std::move(put)), members_(std::move(members)), dirty_(!exists)
    {
    }

    ~JsonWriter() override { close(); }

    bool write(const std::string& name, const std::string& text) override
    {
        if (closed_)
            return false;
        members_.set(name, text);
        dirty_ = true;
        return true;
    }

    bool close() override
    {
        if (closed_)
            return result_;
        closed_ = true;
        if (!dirty_)
            return result_ = true;
        try {
            std::string text = members_.dump();
            text += '\n';
            result_ = put_(std::move(text));
        } catch (const std::exception&) {
            result_ = false;
        }
        return result_;
    }

private:
    Put put_;
    Members members_;
    bool dirty_;
    bool closed_ = false;
    bool result_ = false;
};

class JsonSettingsStore final : public SettingsStore {
public:
    JsonSettingsStore(fs::path folder, fs::path file) : folder_(std::move(folder)), file_(std::move(file)) {}

    std::unique_ptr<SettingsReader> open_for_read() override
    {
        std::string text;
        if (read_file(file_, text) != FileState::read)
            return nullptr;
        return std::make_unique<JsonReader>(Members::parse(text));
    }

    std::unique_ptr<SettingsWriter> create_for_write() override
    {
        std::error_code error;
        fs::create_directories(folder_, error);
        if (error)
            return nullptr;
        std::string text;
        switch (read_file(file_, text)) {
        case FileState::missing:
            return std::make_unique<JsonWriter>(put(), Members(), false);
        case FileState::unreadable:
            return nullptr;
        case FileState::read:
            // A damaged file is replaced by what this save writes.
            return std::make_unique<JsonWriter>(put(), Members::parse(text), true);
        }
        return nullptr;
    }

private:
    JsonWriter::Put put() const
    {
        return [file = file_](std::string text) { return replace_file(file, text); };
    }

    fs::path folder_;
    fs::path file_;
};

// The file's text held by the caller instead of a file.
class JsonTextStore final : public SettingsStore {
public:
    explicit JsonTextStore(std::optional<std::string>& text) : text_(text) {}

    std::unique_ptr<SettingsReader> open_for_read() override
    {
        if (!text_)
            return nullptr;
        return std::make_unique<JsonReader>(Members::parse(*text_));
    }

    std::unique_ptr<SettingsWriter> create_for_write() override
    {
        const bool exists = text_.has_value();
        return std::make_unique<JsonWriter>(
            [&text = text_](std::string written) {
                text = std::move(written);
                return true;
            },
            exists ? Members::parse(*text_) : Members(), exists);
    }

private:
    std::optional<std::string>& text_;
};

} // namespace

std::unique_ptr<SettingsStore> default_settings_store()
{
    const fs::path config = config_home();
    return settings_store_at(((config.empty() ? fs::path(".config") : config) / "Velmoria").string(), "Zumoreka");
}

std::unique_ptr<SettingsStore> settings_store_at(const std::string& company, const std::string& product)
{
    const fs::path folder(company);
    return std::make_unique<JsonSettingsStore>(folder, folder / (product + ".json"));
}

std::unique_ptr<SettingsStore> settings_store_in_text(std::optional<std::string>& text)
{
    return std::make_unique<JsonTextStore>(text);
}

} // namespace platform
