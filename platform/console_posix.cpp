#include "platform/console.h"

#include <unistd.h>

namespace platform {

void use_utf8_console()
{
}

bool stderr_is_terminal()
{
    return isatty(STDERR_FILENO) != 0;
}

} // namespace platform
