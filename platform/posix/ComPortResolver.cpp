#include "platform/posix/ComPortResolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <utility>

namespace z70 {

namespace {

std::vector<std::string> listDir(const std::string& dir) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), &::closedir);
  if (!d) return names;
  while (dirent* e = ::readdir(d.get())) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  return names;
}

bool isCharDevice(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

std::optional<std::string> realPath(const std::string& path) {
  std::unique_ptr<char, void (*)(void*)> p(::realpath(path.c_str(), nullptr), &std::free);
  if (!p) return std::nullopt;
  return std::string(p.get());
}

std::string baseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool hasPrefix(const std::string& s, const std::string& prefix) {
  return s.size() > prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// Digits only, as in the number part of "ttyS12".
bool allDigits(const std::string& s) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// "ttyUSB2" before "ttyUSB10": the trailing number compares as a number.
bool naturalLess(const std::string& a, const std::string& b) {
  auto split = [](const std::string& s) {
    std::size_t i = s.size();
    while (i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1])) != 0) --i;
    std::string digits = s.substr(i);
    // Long digit runs cannot be numbers of ours; they compare by length and text.
    return std::make_pair(s.substr(0, i), digits);
  };
  auto [pa, na] = split(a);
  auto [pb, nb] = split(b);
  if (pa != pb) return pa < pb;
  if (na.size() != nb.size()) return na.size() < nb.size();
  return na < nb;
}

// A ttyS node exists for every possible 8250 port; only those whose UART type is known have
// hardware behind them. The serial core shows the type in sysfs, so nothing is opened.
bool uartPresent(const std::string& sysTtyDir, const std::string& name) {
  std::ifstream in(sysTtyDir + "/" + name + "/type");
  long type = 0;
  return in && (in >> type) && type != 0;
}

}  // namespace

ComPortResolver::ComPortResolver() : ComPortResolver(optionsFromEnvironment()) {}

ComPortResolver::ComPortResolver(Options options) : options_(std::move(options)) {}

ComPortResolver::Options ComPortResolver::optionsFromEnvironment() {
  Options o;
  const char* dir = std::getenv("Z70_COM_DIR");
  if (dir != nullptr) o.comDir = dir;
  return o;
}

int ComPortResolver::portNumber(const std::string& comName) {
  // Exactly "COM" and one digit 1..9: the name also becomes a file name in the COM folder, so
  // nothing else may pass.
  if (comName.size() != 4 || comName.compare(0, 3, "COM") != 0) return 0;
  char d = comName[3];
  return (d >= '1' && d <= '9') ? d - '0' : 0;
}

std::optional<std::string> ComPortResolver::resolve(const std::string& comName) const {
  int n = portNumber(comName);
  if (n == 0) return std::nullopt;
  if (!options_.comDir.empty()) return options_.comDir + "/" + comName;
  std::vector<std::string> devices = scanDevices();
  if (static_cast<std::size_t>(n) > devices.size()) return std::nullopt;
  return devices[static_cast<std::size_t>(n - 1)];
}

bool ComPortResolver::exists(const std::string& comName) const {
  std::optional<std::string> path = resolve(comName);
  if (!path) return false;
  if (!options_.comDir.empty()) {
    struct stat st {};
    return ::stat(path->c_str(), &st) == 0;  // follows the link: its target must exist
  }
  return isCharDevice(*path);
}

std::vector<std::string> ComPortResolver::scanDevices() const {
  if (!options_.comDir.empty()) return {};
  struct Found {
    std::string name;  // what the order goes by
    std::string path;
  };
  std::vector<Found> usb;
  std::vector<std::pair<long, Found>> uarts;
  std::set<std::string> seen;  // real paths

  auto take = [&](const std::string& path) -> bool {
    if (!isCharDevice(path)) return false;
    std::optional<std::string> real = realPath(path);
    return real && seen.insert(*real).second;
  };

  const std::string& dev = options_.devDir;
  std::vector<std::string> names = listDir(dev);
  std::sort(names.begin(), names.end(), naturalLess);
  for (const std::string& name : names) {
    if ((hasPrefix(name, "ttyUSB") || hasPrefix(name, "ttyACM")) && take(dev + "/" + name)) {
      usb.push_back({name, dev + "/" + name});
    }
  }
  // by-id links lead to USB adapters whose node names the patterns above may not cover.
  std::vector<std::string> ids = listDir(dev + "/serial/by-id");
  std::sort(ids.begin(), ids.end());
  for (const std::string& id : ids) {
    std::optional<std::string> real = realPath(dev + "/serial/by-id/" + id);
    if (real && take(*real)) usb.push_back({baseName(*real), *real});
  }
  std::stable_sort(usb.begin(), usb.end(),
                   [](const Found& a, const Found& b) { return naturalLess(a.name, b.name); });

  for (const std::string& name : names) {
    if (!hasPrefix(name, "ttyS")) continue;
    std::string number = name.substr(4);
    if (!allDigits(number) || number.size() > 6) continue;
    if (!uartPresent(options_.sysTtyDir, name)) continue;
    if (take(dev + "/" + name)) uarts.push_back({std::stol(number), {name, dev + "/" + name}});
  }
  std::stable_sort(uarts.begin(), uarts.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });

  std::vector<std::string> result;
  for (const Found& f : usb) result.push_back(f.path);
  for (const auto& u : uarts) result.push_back(u.second.path);
  if (result.size() > static_cast<std::size_t>(kMaxPorts)) result.resize(kMaxPorts);
  return result;
}

}  // namespace z70
