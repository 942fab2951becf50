#pragma once
// A library reading written as the script of the simulated machine's stand-in library, which then
// answers the HBA access layer exactly as the library did; and the line that places the stand-in.
// Pure: readings in, texts out.
#include <string>

#include "capture/library_reading.h"

namespace fcfw::capture {

// The script text: the library's statuses and slots, then one block per adapter with its
// attributes, extension and ports. Values the stand-in would give anyway are left out; texts are
// written whole up to their NUL, bytes below 0x20, from 0x7F up and the backslash escaped.
std::string LibraryScriptText(const LibraryReading& reading);

// The line of the machine's library list that places a stand-in at the reading's path: the path
// relative to "/", followed by " without SYMBOL" when the stand-in must lack an entry point the
// library lacks (its registration, or the first missing management call). Empty for a path that
// is not absolute: where the loader found that library is no fixed place.
std::string LibraryPlacementLine(const LibraryReading& reading);

}  // namespace fcfw::capture
