/*
 * Answers two separate questions from the text files under procDir_: which process holds a flock()
 * on a file, and what a process is called. The pid from the first can go straight into the second,
 * which turns -1 into an empty name.
 */
#include "platform/posix/LockOwner.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace z70 {

std::string LockOwner::commandOf(long pid) const {
  if (pid <= 0) return {};
  std::ifstream in(procDir_ + "/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

long LockOwner::flockHolderOf(const std::string& path) const {
  struct stat st {};
  // Locks are listed by device and inode, so the path must be turned into those first.
  if (::stat(path.c_str(), &st) != 0) return -1;
  std::ifstream in(procDir_ + "/locks");
  std::string line;
  // "1: FLOCK  ADVISORY  WRITE 1234 00:05:87 0 EOF"; blocked waiters carry "->" and are skipped.
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, kind, mode, access, where;
    long pid = -1;
    if (!(fields >> id >> kind)) continue;
    if (kind == "->" || kind != "FLOCK") continue;
    if (!(fields >> mode >> access >> pid >> where)) continue;
    unsigned major = 0, minor = 0;
    unsigned long inode = 0;
    // The device numbers are hexadecimal and the inode decimal: "00:05:87" gives 0, 5 and 87.
    if (std::sscanf(where.c_str(), "%x:%x:%lu", &major, &minor, &inode) != 3) continue;
    if (inode == st.st_ino && major == ::major(st.st_dev) && minor == ::minor(st.st_dev))
      return pid;
  }
  return -1;
}

}  // namespace z70
