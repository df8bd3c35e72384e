#include "base/errors.h"

#include <utility>

Failure::Failure(QString text) : text_(std::move(text)), utf8_(text_.toUtf8())
{
}
