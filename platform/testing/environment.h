#pragma once

#include <optional>
#include <string>

namespace platform::scratch {

// Sets (or, with no value, removes) one variable of this process's
// environment, and puts back what was there when the object goes. Names and
// values are UTF-8. For tests only.
class ScopedVariable {
public:
    ScopedVariable(std::string name, const std::optional<std::string>& value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

} // namespace platform::scratch
