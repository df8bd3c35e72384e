#include "settings/catalogue.h"

#include <algorithm>
#include <numeric>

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

std::array<std::size_t, SETTING_COUNT> screen_order()
{
    std::array<std::size_t, SETTING_COUNT> order{};
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [](std::size_t a, std::size_t b) {
        const SettingInfo& x = CATALOGUE[a];
        const SettingInfo& y = CATALOGUE[b];
        return x.screen_x != y.screen_x ? x.screen_x < y.screen_x : x.screen_y < y.screen_y;
    });
    return order;
}

Settings builtin_settings()
{
    Settings settings;
    reset_settings(settings);
    return settings;
}

} // namespace settings
