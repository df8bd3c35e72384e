#include "ui/fonts.h"

#include <QApplication>
#include <QFont>

QStringList japanese_ui_families()
{
    return {QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo UI"), QStringLiteral("Noto Sans CJK JP"),
            QStringLiteral("IPAGothic")};
}

void use_japanese_ui_font()
{
    QFont font = QApplication::font();
    font.setFamilies(japanese_ui_families());
    QApplication::setFont(font);
}
