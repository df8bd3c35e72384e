#include "platform/testing/scratch_store.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

namespace platform::scratch {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

fs::path file_of(const std::string& company, const std::string& product)
{
    return fs::path(company) / (product + ".json");
}

Json read_object(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Json object = Json::parse(text, nullptr, false);
    return object.is_object() ? object : Json::object();
}

void write_object(const std::string& company, const std::string& product, const Json& object)
{
    fs::create_directories(company);
    std::ofstream(file_of(company, product), std::ios::binary | std::ios::trunc) << object.dump();
}

} // namespace

ScratchStore::ScratchStore()
{
    std::string pattern = (fs::temp_directory_path() / "zumoreka-settings-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    root_ = pattern;
    company_ = (fs::path(root_) / "Velmoria").string();
    product_ = "Zumoreka";
    store_ = settings_store_at(company_, product_);
}

ScratchStore::~ScratchStore()
{
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

bool ScratchStore::exists() const
{
    return fs::is_regular_file(file_of(company_, product_));
}

std::vector<std::string> ScratchStore::value_names() const
{
    std::vector<std::string> names;
    if (!exists())
        return names;
    const Json object = read_object(file_of(company_, product_));
    for (const auto& [name, member] : object.items())
        names.push_back(name);
    return names;
}

void ScratchStore::put_non_text(const std::string& name)
{
    Json object = exists() ? read_object(file_of(company_, product_)) : Json::object();
    object[name] = 5;
    write_object(company_, product_, object);
}

void ScratchStore::put_unterminated_text(const std::string& name, const std::string& text)
{
    Json object = exists() ? read_object(file_of(company_, product_)) : Json::object();
    object[name] = text;
    write_object(company_, product_, object);
}

} // namespace platform::scratch
