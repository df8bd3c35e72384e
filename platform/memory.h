#pragma once

namespace platform {

// Preparing a picture allocates and frees blocks of tens of megabytes. By
// default the C library of Linux (glibc) maps every block above 32 MB afresh
// from the system and returns it when freed, so the next picture pays a page
// fault for every 4 KB of it again: 108 ms instead of 20 ms for the quarter
// turn of a 12-megapixel picture on the machines we measure on. This makes
// the library serve blocks up to 256 MB from its heap and keep what is freed
// for the next picture. Call once, first thing in main. Elsewhere (Windows)
// it does nothing.
void keep_freed_picture_memory();

// Gives the memory that the C library keeps free back to the system: after a
// generation run, so that the program does not stay at the run's peak.
void return_free_memory();

} // namespace platform
