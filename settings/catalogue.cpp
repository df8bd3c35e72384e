#include "settings/catalogue.h"

namespace settings {

void reset_settings(Settings& settings)
{
    for (std::size_t i = 0; i < SETTING_COUNT; ++i) {
        const SettingInfo& info = CATALOGUE[i];
        Setting& setting = settings[i];
        setting.list.assign(info.builtin_list.begin(), info.builtin_list.end());
        setting.value = std::string(info.builtin_default);
    }
}

Settings builtin_settings()
{
    Settings settings;
    reset_settings(settings);
    return settings;
}

} // namespace settings
