#pragma once

#include <QString>

// The shared test photos. TESTDATA_DIR is the test target's.

// A photo of the shared test data's camera folder.
inline QString camera(const char* name)
{
    return QStringLiteral(TESTDATA_DIR "/photos/camera/") + QString::fromLatin1(name);
}
