#include "ui/controls.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

int char_width(const QWidget& parent)
{
    return parent.fontMetrics().horizontalAdvance(QLatin1Char('0'));
}

QLabel* add_label(QWidget& parent, const char* name, const QString& text, int x, int y, int chars)
{
    auto* label = new QLabel(text, &parent);
    label->setObjectName(QLatin1String(name));
    label->adjustSize();
    if (chars > 0)
        label->resize(chars * char_width(parent), label->sizeHint().height());
    label->move(x, y);
    return label;
}

QPushButton* add_button(QWidget& parent, const char* name, const QString& text, int x, int y, int chars)
{
    auto* button = new QPushButton(text, &parent);
    button->setObjectName(QLatin1String(name));
    QSize size = button->sizeHint();
    if (chars > 0) {
        const QStyle* style = parent.style();
        const int padding = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                                 style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
        size.setWidth(chars * char_width(parent) + padding);
    }
    button->resize(size);
    button->move(x, y);
    return button;
}
