#pragma once

namespace platform {

// Pictures are decoded on worker threads, where Qt may match regular
// expressions of its own (loading an image plugin does). The first compile of
// PCRE's JIT on such a thread ended the program in mingw-w64 builds (it read
// thread-local data that was never set up); without the JIT, PCRE makes the
// same matches. On Windows this sets QT_ENABLE_REGEXP_JIT=0 for the whole
// process; Qt reads it at its first match. Call once, first thing in main,
// before any thread starts. Elsewhere it does nothing.
void turn_off_regex_jit();

} // namespace platform
