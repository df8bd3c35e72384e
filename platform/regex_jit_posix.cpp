#include "platform/regex_jit.h"

namespace platform {

void turn_off_regex_jit()
{
}

} // namespace platform
