#include "sheet/setting_values.h"

#include "base/text.h"

SettingValues setting_values(const settings::Settings& settings)
{
    SettingValues values;
    for (std::size_t i = 0; i < settings::SETTING_COUNT; ++i)
        values[i] = from_utf8(settings[i].value);
    return values;
}

TimeSource time_source(const QString& datetime_type)
{
    if (datetime_type == setting_text<settings::value::TIME_TAKEN>)
        return TimeSource::taken;
    if (datetime_type == setting_text<settings::value::TIME_CREATED>)
        return TimeSource::created;
    if (datetime_type == setting_text<settings::value::TIME_MODIFIED>)
        return TimeSource::modified;
    return TimeSource::generated;
}
