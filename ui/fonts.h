#pragma once

#include <QStringList>

// The faces the window prefers, first found wins: the Japanese UI fonts of
// Windows, then the Noto and IPA fonts of Linux desktops.
QStringList japanese_ui_families();

// Makes japanese_ui_families() the application's font faces, keeping the
// platform's size, so that message boxes and dialogs match the window.
void use_japanese_ui_font();
