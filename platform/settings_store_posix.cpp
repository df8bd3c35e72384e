#include "platform/settings_store.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace platform {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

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

// The members of a settings file; an empty object when the text is not a
// JSON object.
Json parse_object(const std::string& text)
{
    Json object = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!object.is_object())
        return Json::object();
    return object;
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
    explicit JsonReader(Json object) : object_(std::move(object)) {}

    std::optional<std::string> read(const std::string& name) const override
    {
        const auto it = object_.find(name);
        if (it == object_.end() || !it->is_string())
            return std::nullopt;
        return it->get<std::string>();
    }

private:
    Json object_;
};

class JsonWriter final : public SettingsWriter {
public:
    JsonWriter(fs::path path, Json object, bool file_exists)
        : path_(std::move(path)), object_(std::move(object)), dirty_(!file_exists)
    {
    }

    ~JsonWriter() override { close(); }

    bool write(const std::string& name, const std::string& text) override
    {
        if (closed_)
            return false;
        object_[name] = text;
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
            // Invalid UTF-8 would make dump() throw; store U+FFFD instead.
            const std::string text = object_.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
            result_ = replace_file(path_, text);
        } catch (const std::exception&) {
            result_ = false;
        }
        return result_;
    }

private:
    fs::path path_;
    Json object_;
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
        return std::make_unique<JsonReader>(parse_object(text));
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
            return std::make_unique<JsonWriter>(file_, Json::object(), false);
        case FileState::unreadable:
            return nullptr;
        case FileState::read:
            // A damaged file is replaced by what this save writes.
            return std::make_unique<JsonWriter>(file_, parse_object(text), true);
        }
        return nullptr;
    }

private:
    fs::path folder_;
    fs::path file_;
};

fs::path config_home()
{
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && fs::path(xdg).is_absolute())
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".config";
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return fs::path(entry->pw_dir) / ".config";
    return ".config";
}

} // namespace

std::unique_ptr<SettingsStore> default_settings_store()
{
    return settings_store_at((config_home() / "Velmoria").string(), "Zumoreka");
}

std::unique_ptr<SettingsStore> settings_store_at(const std::string& company, const std::string& product)
{
    const fs::path folder(company);
    return std::make_unique<JsonSettingsStore>(folder, folder / (product + ".json"));
}

} // namespace platform
