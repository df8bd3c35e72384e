#include "platform/regex_jit.h"

#include <stdlib.h>

namespace platform {

void turn_off_regex_jit()
{
    // The C runtime's environment, which Qt reads, and the process's.
    _wputenv_s(L"QT_ENABLE_REGEXP_JIT", L"0");
}

} // namespace platform
