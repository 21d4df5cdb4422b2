#pragma once

#include <string>

namespace z70 {

// Replaces a small file with text so that a crash or a power cut leaves either the old file
// or the new one, whole: written to a temporary file beside it, flushed to the disk, renamed
// over it, and the rename flushed too. Empty on success, else the system's reason.
std::string writeFileDurably(const std::string& path, const std::string& text);

// The steps every durable replace ends with: writes text to fd (a temporary file beside
// target, opened for writing, nothing in it yet), flushes it to the disk, closes it, renames
// it over target and flushes the folder so that the rename lasts. fd is closed in every case
// and the temporary file removed when a step fails. 0 on success, else that step's errno.
int commitTempFile(int fd, const std::string& text, const std::string& temp,
                   const std::string& target);

}  // namespace z70
