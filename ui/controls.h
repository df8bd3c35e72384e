#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// Controls placed at pixel positions in a parent, with widths in characters
// of the parent's font (the width of the digit "0").

int char_width(const QWidget& parent);

// A label named `name` at (x, y), `chars` characters wide (0: as wide as its text).
QLabel* add_label(QWidget& parent, const char* name, const QString& text, int x, int y, int chars = 0);

// A button named `name` at (x, y), `chars` characters wide (0: its own width).
QPushButton* add_button(QWidget& parent, const char* name, const QString& text, int x, int y, int chars);
