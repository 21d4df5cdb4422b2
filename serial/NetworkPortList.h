#pragma once

#include <string>
#include <vector>

#include "platform/PortUrl.h"
#include "platform/SettingsStore.h"

namespace z70 {

// A port on a serial device server, as the user named it ("Pump station 3").
struct NetworkPort {
  std::string name;
  NetworkEndpoint endpoint;
  bool operator==(const NetworkPort&) const = default;
};

// The network ports the user entered, offered in the port box after COM1 to COM9 and kept in
// the per-user settings key beside the COM port settings: "NetPorts" (count), then "NetPort" n
// (name) and "NetPort" n "Url" (the port URL) for n from 1. Only a host, a TCP port and the
// kind are kept: no user name, no password.
//
// Threads: UI thread only.
class NetworkPortList {
 public:
  static constexpr int kMaxPorts = 16;
  static constexpr std::size_t kMaxNameLength = 40;

  NetworkPortList(SettingsStore& settings, std::string settingsKey);

  const std::vector<NetworkPort>& ports() const { return ports_; }
  const NetworkPort* find(const std::string& name) const;
  // The device name the port box's entry stands for: a network port's URL, or the entry itself
  // (a COM port).
  std::string deviceNameFor(const std::string& entry) const;

  // Adds a port, or replaces the one of the same name, and stores the list. The text says why
  // it was refused; empty when it was taken.
  std::string put(const NetworkPort& port);
  // Removes the port of that name and stores the list; false when there was none.
  bool remove(const std::string& name);

  // Reads the stored list; entries that are not valid are left out.
  void load();

 private:
  void save();

  SettingsStore& settings_;
  std::string settingsKey_;
  std::vector<NetworkPort> ports_;
};

}  // namespace z70
