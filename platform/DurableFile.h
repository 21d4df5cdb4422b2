#pragma once

#include <string>

namespace z70 {

// Replaces a small file with text so that a crash or a power cut leaves either the old file
// or the new one, whole: written to a temporary file beside it, flushed to the disk, renamed
// over it, and the rename flushed too. Empty on success, else the system's reason.
std::string writeFileDurably(const std::string& path, const std::string& text);

}  // namespace z70
