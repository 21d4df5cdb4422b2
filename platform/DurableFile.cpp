/*
 * Replaces a file through a sibling copy: writeFileDurably names and opens the copy, then
 * commitTempFile fills, flushes and renames it, taking over the descriptor even when a step fails.
 */
#include "platform/DurableFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace z70 {

std::string writeFileDurably(const std::string& path, const std::string& text) {
  const std::string temp = path + ".tmp" + std::to_string(::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return std::strerror(errno);
  const int err = commitTempFile(fd, text, temp, path);
  return err == 0 ? std::string() : std::strerror(err);
}

int commitTempFile(int fd, const std::string& text, const std::string& temp,
                   const std::string& target) {
  int err = 0;
  std::size_t done = 0;
  while (err == 0 && done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // An interrupted write stored nothing, so done stays put; a short one, say 4 of 10 bytes,
    // resumes at offset 4.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A zero return sets no errno, so ENOSPC keeps it from passing as success.
      err = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  // Reached without error only after a clean flush and close, so target never names partly written
  // data.
  if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return err;
  }
  // The rename itself must reach the disk too.
  const std::filesystem::path folder = std::filesystem::path(target).parent_path();
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return 0;
}

}  // namespace z70
