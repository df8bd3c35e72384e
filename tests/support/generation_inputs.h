#pragma once

#include <QString>

#include "generate/generate.h"

// Inputs that the generation tests share. TESTDATA_DIR is the test target's.

// The built-in settings of a first start, as a run reads them.
inline SettingValues builtin_values()
{
    const QString nospec = QStringLiteral("(指定なし)");
    SettingValues v;
    v.muki = nospec;
    v.gyousuu = QStringLiteral("2");
    v.retsusuu = QStringLiteral("2");
    v.page_title = QStringLiteral("写真一覧(%N)");
    v.page_title_align = QStringLiteral("中央揃え");
    v.page_size = nospec;
    v.image_title = QStringLiteral("(%N) %F");
    v.image_width = QStringLiteral("max");
    v.image_height = QStringLiteral("max");
    v.cell_height = QStringLiteral("max");
    v.font_name = nospec;
    v.font_size = nospec;
    v.output_name = QStringLiteral("写真一覧-%Y.%m.%d");
    v.datetime_type = QStringLiteral("撮影日時");
    return v;
}

// A photo of the shared test data's camera folder.
inline QString camera(const char* name)
{
    return QStringLiteral(TESTDATA_DIR "/photos/camera/") + QString::fromLatin1(name);
}
