#pragma once

#include "sheet/setting_values.h"
#include "tests/support/test_photos.h"

// Inputs that the generation tests share.

// The built-in settings of a first start, as a run reads them.
inline SettingValues builtin_values()
{
    return setting_values(settings::builtin_settings());
}
