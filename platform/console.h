#pragma once

namespace platform {

// Makes the console show UTF-8 text (a no-op where consoles always do).
void use_utf8_console();

// True when the standard error stream is a terminal rather than a file or pipe.
bool stderr_is_terminal();

} // namespace platform
