#pragma once

#include <QString>

#include "generate/generate.h"
#include "sheet/setting_values.h"

// Inputs that the generation tests share. TESTDATA_DIR is the test target's.

// The built-in settings of a first start, as a run reads them.
inline SettingValues builtin_values()
{
    return setting_values(settings::builtin_settings());
}

// A photo of the shared test data's camera folder.
inline QString camera(const char* name)
{
    return QStringLiteral(TESTDATA_DIR "/photos/camera/") + QString::fromLatin1(name);
}
