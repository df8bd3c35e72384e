#include "platform/console.h"

#include <cstdio>
#include <io.h>
#include <windows.h>

namespace platform {

void use_utf8_console()
{
    SetConsoleOutputCP(CP_UTF8);
}

bool stderr_is_terminal()
{
    return _isatty(_fileno(stderr)) != 0;
}

} // namespace platform
