#pragma once

#include "base/errors.h"

#include <functional>
#include <string>

// The text of the Failure that `f` throws, or "no failure".
inline std::string failure_text(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Failure& e) {
        return e.text().toStdString();
    }
    return "no failure";
}
