#include "platform/settings_store.h"

#include "platform/config_home_posix.h"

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
#include <unordered_set>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace platform {

namespace {

namespace fs = std::filesystem;
// Members are looked up through std::map: a file of many thousands of list
// entries loads in n log n, where an insertion-ordered object would look each
// one up linearly.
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

// Builds the value of a text as nlohmann::json's own parser does and, in the
// same pass, records the names of the top object's own members in the order
// they first appear, skipping those of nested values.
class MemberReader {
public:
    explicit MemberReader(Json& value) : value_(value, /*allow_exceptions=*/false) {}

    std::vector<std::string> names;

    bool null() { return value_.null(); }
    bool boolean(bool value) { return value_.boolean(value); }
    bool number_integer(Json::number_integer_t value) { return value_.number_integer(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return value_.number_unsigned(value); }
    bool number_float(Json::number_float_t value, const Json::string_t& text)
    {
        return value_.number_float(value, text);
    }
    bool string(Json::string_t& value) { return value_.string(value); }
    bool binary(Json::binary_t& value) { return value_.binary(value); }
    bool start_object(std::size_t count)
    {
        ++depth_;
        return value_.start_object(count);
    }
    bool end_object()
    {
        --depth_;
        return value_.end_object();
    }
    bool start_array(std::size_t count)
    {
        ++depth_;
        return value_.start_array(count);
    }
    bool end_array()
    {
        --depth_;
        return value_.end_array();
    }
    bool key(Json::string_t& name)
    {
        if (depth_ == 1 && seen_.insert(name).second)
            names.push_back(name);
        return value_.key(name);
    }
    template <typename Exception> bool parse_error(std::size_t at, const std::string& token, const Exception& error)
    {
        return value_.parse_error(at, token, error);
    }

private:
    nlohmann::detail::json_sax_dom_parser<Json> value_;
    int depth_ = 0;
    std::unordered_set<std::string> seen_;
};

// The members of a settings file in file order, looked up by name. A later
// member of the same name replaces an earlier one in its place.
class Members {
public:
    // The members of `text`; none when the text is not a JSON object.
    static Members parse(const std::string& text)
    {
        Members members;
        Json object;
        MemberReader reader(object);
        if (!Json::sax_parse(text, &reader) || !object.is_object() || reader.names.size() != object.size())
            return members;
        members.object_ = std::move(object);
        members.order_ = std::move(reader.names);
        return members;
    }

    const Json* find(const std::string& name) const
    {
        const auto it = object_.find(name);
        return it == object_.end() ? nullptr : &*it;
    }

    void set(const std::string& name, const std::string& text)
    {
        const auto [it, added] = object_.emplace(name, text);
        if (added)
            order_.push_back(name);
        else
            *it = text;
    }

    // The object as JSON text indented by two spaces, members in order.
    // Invalid UTF-8 comes out as U+FFFD.
    std::string dump() const
    {
        if (order_.empty())
            return "{}";
        const auto text = [](const Json& value, int indent) {
            return value.dump(indent, ' ', false, Json::error_handler_t::replace);
        };
        std::string out = "{";
        for (std::size_t i = 0; i < order_.size(); ++i) {
            out += i == 0 ? "\n  " : ",\n  ";
            out += text(Json(order_[i]), -1);
            out += ": ";
            // A nested value's own lines move in by one level.
            const std::string value = text(object_.at(order_[i]), 2);
            std::size_t from = 0;
            for (std::size_t newline; (newline = value.find('\n', from)) != std::string::npos; from = newline + 1) {
                out.append(value, from, newline + 1 - from);
                out += "  ";
            }
            out.append(value, from);
        }
        return out + "\n}";
    }

private:
    Json object_ = Json::object();
    std::vector<std::string> order_;
};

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
        const Json* member = members_.find(name);
        if (!member || !member->is_string())
            return std::nullopt;
        return member->get<std::string>();
    }

private:
    Members members_;
};

// Writes the members at close() through `put`, which stores the whole text.
class JsonWriter final : public SettingsWriter {
public:
    using Put = std::function<bool(const std::string& text)>;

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
            result_ = put_(members_.dump() + "\n");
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
        return [file = file_](const std::string& text) { return replace_file(file, text); };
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
            [&text = text_](const std::string& written) {
                text = written;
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
