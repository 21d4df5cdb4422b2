/*
 * Keeps the user's network ports in memory and mirrors them to the settings store. whyNot() is the
 * common gate: put() returns its text to the caller, while load() silently drops an entry that
 * fails it. put() and remove() change the list first and then call save(), which rewrites the
 * whole stored list. Names are compared exactly, case included, and stay unique.
 */
#include "serial/NetworkPortList.h"

#include <algorithm>
#include <cctype>

namespace z70 {

namespace {

constexpr const char* kKeyCount = "NetPorts";

std::string nameKey(int n) {
  return "NetPort" + std::to_string(n);
}

std::string urlKey(int n) {
  return nameKey(n) + "Url";
}

// "COM" and a number names a local port; a network port may not take such a name.
bool looksLikeComName(const std::string& name) {
  // The shortest match is four characters, such as "COM1"; plain "COM" would otherwise pass, since
  // all_of() is true for an empty range. "com12" matches as well, "COMA" does not.
  if (name.size() < 4) return false;
  std::string head = name.substr(0, 3);
  std::transform(head.begin(), head.end(), head.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return head == "COM" && std::all_of(name.begin() + 3, name.end(),
                                      [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Returns the first reason to refuse the port, or an empty string when it is fit to keep. The
// empty name has to be tested first, because front() and back() below need at least one character.
std::string whyNot(const NetworkPort& p) {
  if (p.name.empty()) return "The network port needs a name.";
  if (p.name.size() > NetworkPortList::kMaxNameLength) {
    return "The name of a network port may have at most " +
           std::to_string(NetworkPortList::kMaxNameLength) + " characters.";
  }
  if (!std::all_of(p.name.begin(), p.name.end(),
                   [](unsigned char c) { return c >= 0x20 && c <= 0x7E; })) {
    return "The name of a network port may hold only printable characters.";
  }
  if (p.name.front() == ' ' || p.name.back() == ' ') {
    return "The name of a network port may not begin or end with a blank.";
  }
  if (looksLikeComName(p.name)) return "COM and a number name a local port; choose another name.";
  if (looksLikePortUrl(p.name)) return "Give the network port a name, not its address.";
  std::string error;
  // The endpoint is written as a URL and parsed back, the same trip it takes through save() and
  // load(), so a port that could not be read again is refused now.
  if (!parsePortUrl(formatPortUrl(p.endpoint), &error)) {
    error[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(error[0])));
    return error + ".";
  }
  return {};
}

}  // namespace

NetworkPortList::NetworkPortList(SettingsStore& settings, std::string settingsKey)
    : settings_(settings), settingsKey_(std::move(settingsKey)) {}

// The pointer goes into ports_ and holds only until the list next changes.
const NetworkPort* NetworkPortList::find(const std::string& name) const {
  for (const NetworkPort& p : ports_)
    if (p.name == name) return &p;
  return nullptr;
}

std::string NetworkPortList::deviceNameFor(const std::string& entry) const {
  const NetworkPort* p = find(entry);
  return p ? formatPortUrl(p->endpoint) : entry;
}

std::string NetworkPortList::put(const NetworkPort& port) {
  if (std::string why = whyNot(port); !why.empty()) return why;
  // Replacing comes before the limit check, so a port can still be edited when all 16 places are
  // taken.
  for (NetworkPort& p : ports_) {
    if (p.name == port.name) {
      p = port;
      save();
      return {};
    }
  }
  if (static_cast<int>(ports_.size()) >= kMaxPorts) {
    return "At most " + std::to_string(kMaxPorts) + " network ports can be kept.";
  }
  ports_.push_back(port);
  save();
  return {};
}

bool NetworkPortList::remove(const std::string& name) {
  auto it = std::find_if(ports_.begin(), ports_.end(),
                         [&](const NetworkPort& p) { return p.name == name; });
  if (it == ports_.end()) return false;
  ports_.erase(it);
  save();
  return true;
}

void NetworkPortList::load() {
  ports_.clear();
  auto key = settings_.openUserKey(settingsKey_, false);
  if (!key) return;
  auto count = key->readInteger(kKeyCount);
  if (!count) return;
  // A stored count above 16 is cut to the limit, and a zero or negative one reads nothing.
  for (int n = 1; n <= std::min(*count, kMaxPorts); ++n) {
    auto endpoint = parsePortUrl(key->readString(urlKey(n)));
    if (!endpoint) continue;
    NetworkPort p{key->readString(nameKey(n)), *endpoint};
    // Of two stored entries with the same name the first is kept. Gaps left by dropped entries
    // close at the next save(), which numbers from 1 again.
    if (whyNot(p).empty() && !find(p.name)) ports_.push_back(p);
  }
}

void NetworkPortList::save() {
  auto key = settings_.openUserKey(settingsKey_, true);
  if (!key) return;
  // The old count must be read before the new one replaces it. When three ports shrink to two, it
  // is what gets the third name and URL deleted instead of left behind.
  auto old = key->readInteger(kKeyCount).value_or(0);
  for (int n = 1; n <= old; ++n) {
    key->deleteValue(nameKey(n));
    key->deleteValue(urlKey(n));
  }
  key->writeInteger(kKeyCount, static_cast<std::int32_t>(ports_.size()));
  for (std::size_t i = 0; i < ports_.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    key->writeString(nameKey(n), ports_[i].name);
    key->writeString(urlKey(n), formatPortUrl(ports_[i].endpoint));
  }
}

}  // namespace z70
