/*
 * Turns a COM name into a device path by one of two routes: an entry of the COM folder when one is
 * set, otherwise a slot in a numbered list rebuilt for each call. On the second route
 * presentDevices() scans the nodes, boundDevices() matches that scan against the shared bindings
 * and gives numbers to newcomers, and the lookups index the result by number minus one. Such a
 * lookup may therefore change the bindings although the methods are const. Descriptions are built
 * from link names and sysfs text, without opening a device node.
 */
#include "platform/posix/ComPortResolver.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace z70 {

namespace {

// A folder that is missing or unreadable gives the same empty list as an empty one, so callers
// have no error path. readdir() promises no order; callers sort.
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

// stat() follows links: a link to a terminal passes, a dangling one fails.
bool isCharDevice(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

std::optional<std::string> realPath(const std::string& path) {
  // Given a null buffer, realpath() allocates the result with malloc, hence std::free as the
  // deleter.
  std::unique_ptr<char, void (*)(void*)> p(::realpath(path.c_str(), nullptr), &std::free);
  if (!p) return std::nullopt;
  return std::string(p.get());
}

std::string baseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool hasPrefix(const std::string& s, const std::string& prefix) {
  // Strictly longer, so a bare "ttyS" fails and something follows the prefix.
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
  // Without leading zeros the shorter run is the smaller number: "2" sorts before "10" by size
  // alone. Nothing is converted, so a long run cannot overflow.
  if (na.size() != nb.size()) return na.size() < nb.size();
  return na < nb;
}

// A ttyS node exists for every possible 8250 port; only those whose UART type is known have
// hardware behind them. The serial core shows the type in sysfs, so nothing is opened.
bool uartPresent(const std::string& sysTtyDir, const std::string& name) {
  std::ifstream in(sysTtyDir + "/" + name + "/type");
  long type = 0;
  // A missing file or text that is not a number counts as no UART, the same as type 0.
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
  // Tested before portNumber(), which would turn a path down. It applies in both modes.
  if (options_.acceptPaths && comName.starts_with('/')) return comName;
  int n = portNumber(comName);
  if (n == 0) return std::nullopt;
  if (!options_.comDir.empty()) return options_.comDir + "/" + comName;
  std::vector<std::optional<Device>> devices = boundDevices();
  // COM3 is index 2. The list ends at the highest number in use, so the index can lie past its end
  // as well as on a gap.
  const auto index = static_cast<std::size_t>(n - 1);
  if (index >= devices.size() || !devices[index]) return std::nullopt;
  return devices[index]->path;
}

bool ComPortResolver::exists(const std::string& comName) const {
  std::optional<std::string> path = resolve(comName);
  if (!path) return false;
  // Folder entries and given paths only have to exist, whatever their file type. A numbered device
  // must still be a character device.
  if (!options_.comDir.empty() || (options_.acceptPaths && comName.starts_with('/'))) {
    struct stat st {};
    return ::stat(path->c_str(), &st) == 0;  // follows the link: its target must exist
  }
  return isCharDevice(*path);
}

std::vector<ComPortResolver::Device> ComPortResolver::presentDevices() const {
  struct Found {
    std::string name;  // what the order goes by
    Device device;
  };
  std::vector<Found> usb;
  std::vector<std::pair<long, Found>> uarts;
  // Shared by the passes below: the first path that reaches a device is the one kept, so the order
  // of the passes matters.
  std::set<std::string> seen;  // real paths

  const std::string& dev = options_.devDir;
  // The persistent names, by the device they lead to.
  std::map<std::string, std::string> byIdOf;
  std::vector<std::string> ids = listDir(dev + "/serial/by-id");
  // emplace() below keeps the first link for a device. Sorting makes that the same link on each
  // scan; otherwise a device with two links could change its key and lose its number.
  std::sort(ids.begin(), ids.end());
  for (const std::string& id : ids) {
    const std::string link = dev + "/serial/by-id/" + id;
    std::optional<std::string> real = realPath(link);
    if (real && isCharDevice(*real)) byIdOf.emplace(*real, link);
  }
  auto make = [&](const std::string& path, const std::string& real) {
    auto it = byIdOf.find(real);
    return Device{path, real, it == byIdOf.end() ? std::string() : it->second};
  };
  // The real path of a device not counted yet.
  auto take = [&](const std::string& path) -> std::optional<std::string> {
    if (!isCharDevice(path)) return std::nullopt;
    std::optional<std::string> real = realPath(path);
    // The insert also marks the device as counted, so call this only for a path that will be
    // listed if it succeeds.
    if (!real || !seen.insert(*real).second) return std::nullopt;
    return real;
  };

  std::vector<std::string> names = listDir(dev);
  std::sort(names.begin(), names.end(), naturalLess);
  for (const std::string& name : names) {
    if (!hasPrefix(name, "ttyUSB") && !hasPrefix(name, "ttyACM")) continue;
    if (auto real = take(dev + "/" + name)) usb.push_back({name, make(dev + "/" + name, *real)});
  }
  // by-id links lead to USB adapters whose node names the patterns above may not cover.
  for (const std::string& id : ids) {
    std::optional<std::string> target = realPath(dev + "/serial/by-id/" + id);
    if (!target) continue;
    // Devices found by node name are already in seen and drop out here. The node itself becomes
    // the path, not the link.
    if (auto real = take(*target)) usb.push_back({baseName(*real), make(*real, *real)});
  }
  // The by-id finds were appended at the end; sorting again puts them in their place by name.
  std::stable_sort(usb.begin(), usb.end(),
                   [](const Found& a, const Found& b) { return naturalLess(a.name, b.name); });

  for (const std::string& name : names) {
    if (!hasPrefix(name, "ttyS")) continue;
    std::string number = name.substr(4);
    // Names such as "ttySAC0" fail the digit test. Six digits at most keep the number within
    // 999999, so std::stol cannot overflow.
    if (!allDigits(number) || number.size() > 6) continue;
    // This has to come before take(), which would mark the device as counted.
    if (!uartPresent(options_.sysTtyDir, name)) continue;
    if (auto real = take(dev + "/" + name))
      uarts.push_back({std::stol(number), {name, make(dev + "/" + name, *real)}});
  }
  std::stable_sort(uarts.begin(), uarts.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });

  std::vector<Device> result;
  for (Found& f : usb) result.push_back(std::move(f.device));
  for (auto& u : uarts) result.push_back(std::move(u.second.device));
  return result;
}

std::vector<std::optional<ComPortResolver::Device>> ComPortResolver::boundDevices() const {
  std::vector<std::optional<Device>> slots(kMaxPorts);
  if (!options_.comDir.empty()) return {};
  std::vector<Device> present = presentDevices();
  auto& bound = *bindings_;
  // A number keeps its device while the device is there.
  std::vector<bool> placed(present.size(), false);
  // Present holders are settled before any newcomer is placed, so a newcomer cannot get a number
  // still in use. Matching goes by key(): an adapter with a by-id link keeps its number even if
  // its node changes from ttyUSB0 to ttyUSB1 between two scans.
  for (std::size_t n = 0; n < bound.size(); ++n) {
    if (bound[n].empty()) continue;
    auto it = std::find_if(present.begin(), present.end(),
                           [&](const Device& d) { return d.key() == bound[n]; });
    if (it == present.end()) {
      // Frees the number for the second pass. With A, B and C on COM1 to COM3, replacing A by D
      // gives D COM1, while B and C stay.
      bound[n].clear();
      continue;
    }
    slots[n] = *it;
    placed[static_cast<std::size_t>(it - present.begin())] = true;
  }
  // Newcomers take the lowest free numbers, in numbering order.
  std::size_t free = 0;
  for (std::size_t i = 0; i < present.size(); ++i) {
    if (placed[i]) continue;
    while (free < bound.size() && !bound[free].empty()) ++free;
    // All numbers are taken: the remaining devices stay unnumbered until a later call finds one
    // free.
    if (free == bound.size()) break;
    bound[free] = present[i].key();
    slots[free] = present[i];
  }
  while (!slots.empty() && !slots.back()) slots.pop_back();
  // Only trailing gaps are gone. With COM1 and COM3 in use the list has three slots, the middle
  // one empty, so positions still match numbers.
  return slots;
}

std::vector<std::string> ComPortResolver::scanDevices() const {
  std::vector<std::string> result;
  for (const auto& d : boundDevices()) result.push_back(d ? d->path : std::string());
  return result;
}

std::string ComPortResolver::identity(const std::string& comName) const {
  int n = portNumber(comName);
  if (n == 0 || !options_.comDir.empty()) return {};
  std::vector<std::optional<Device>> devices = boundDevices();
  const auto index = static_cast<std::size_t>(n - 1);
  if (index >= devices.size() || !devices[index]) return {};
  return devices[index]->byId;
}

std::string ComPortResolver::findIdentity(const std::string& identity) const {
  // An empty identity has to stop here, since it would match the first device that has no by-id
  // link.
  if (identity.empty() || !options_.comDir.empty()) return {};
  std::vector<std::optional<Device>> devices = boundDevices();
  for (std::size_t i = 0; i < devices.size(); ++i) {
    if (devices[i] && devices[i]->byId == identity) return "COM" + std::to_string(i + 1);
  }
  return {};
}

std::string ComPortResolver::describe(const std::string& comName) const {
  int n = portNumber(comName);
  if (n == 0) return {};
  if (!options_.comDir.empty()) return describeFolderEntry(comName);
  std::vector<std::optional<Device>> devices = boundDevices();
  const auto index = static_cast<std::size_t>(n - 1);
  if (index >= devices.size() || !devices[index]) return {};
  const Device& d = *devices[index];
  // The by-id name comes first, then the sysfs product, then the node path, so a present device
  // gets some text.
  if (!d.byId.empty()) return describeById(baseName(d.byId));
  std::string fromSysfs = describeFromSysfs(d.real);
  return fromSysfs.empty() ? d.real : fromSysfs;
}

std::string ComPortResolver::describeFolderEntry(const std::string& comName) const {
  const std::string entry = options_.comDir + "/" + comName;
  // A folder entry that names a by-id link tells the adapter; otherwise the device it opens.
  std::array<char, 4096> target{};
  // Reads one link level only: resolving fully would go past the by-id link to the node and lose
  // the adapter's name. readlink() adds no terminator, so the length comes from n. An entry that
  // is not a link gives -1 and falls through.
  ssize_t n = ::readlink(entry.c_str(), target.data(), target.size() - 1);
  if (n > 0) {
    std::string link(target.data(), static_cast<std::size_t>(n));
    if (link.find("/serial/by-id/") != std::string::npos) return describeById(baseName(link));
  }
  return realPath(entry).value_or(std::string());
}

std::string ComPortResolver::describeFromSysfs(const std::string& real) const {
  // A USB serial device: its tty's device folder lies below the USB device, which names its
  // product and serial number.
  std::optional<std::string> node = realPath(options_.sysTtyDir + "/" + baseName(real) + "/device");
  if (!node) return {};
  std::string dir = *node;
  // Looks in the device folder and at most three parents. From ".../1-2/1-2:1.0/ttyUSB0" the third
  // look reaches "1-2", the USB device. An absent or empty product line just means going one level
  // up.
  for (int up = 0; up < 4 && !dir.empty(); ++up) {
    std::ifstream product(dir + "/product");
    std::string name;
    if (product && std::getline(product, name) && !name.empty()) {
      std::ifstream serial(dir + "/serial");
      std::string number;
      if (serial && std::getline(serial, number) && !number.empty()) name += " (" + number + ")";
      return name;
    }
    auto slash = dir.find_last_of('/');
    dir = slash == std::string::npos ? std::string() : dir.substr(0, slash);
  }
  return {};
}

std::string ComPortResolver::describeById(const std::string& byIdName) {
  std::string s = byIdName;
  auto dash = s.find('-');
  // Only a dash among the first eight characters ends a bus prefix; "usb-" has it at index 3. A
  // later one belongs to the name.
  if (dash != std::string::npos && dash < 8) s = s.substr(dash + 1);  // "usb-", "pci-"
  // Interface and port suffixes: "-if00", "-if00-port0".
  auto suffix = s.rfind("-if");
  if (suffix != std::string::npos) s = s.substr(0, suffix);
  std::string serial;
  auto lastUnderscore = s.find_last_of('_');
  // "FTDI_FT232R_USB_UART_A12345" splits at its last underscore into the name and "A12345". This
  // must precede the replacement of underscores by spaces, which would hide the split point.
  if (lastUnderscore != std::string::npos) {
    serial = s.substr(lastUnderscore + 1);
    s = s.substr(0, lastUnderscore);
  }
  std::replace(s.begin(), s.end(), '_', ' ');
  // Happens when the only underscore comes first: "_A1" gives "A1", without brackets.
  if (s.empty()) return serial;
  return serial.empty() ? s : s + " (" + serial + ")";
}

}  // namespace z70
