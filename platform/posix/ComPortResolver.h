#pragma once

#include <optional>
#include <string>
#include <vector>

namespace z70 {

// Maps the names "COM1" .. "COM9" to device paths.
//
// With a COM folder (Z70_COM_DIR), "COMn" is the entry COMn of that folder, usually a symbolic
// link to a pseudo-terminal or to a real device, and nothing else counts. Without one, the
// real serial devices are numbered in a stable order: USB and ACM devices (the targets of
// serial/by-id included) sorted by name, then the ttyS ports that have a UART behind them, by
// number; each device counts once, however many names lead to it.
class ComPortResolver {
 public:
  struct Options {
    std::string comDir;                        // not empty: the COM folder mode
    std::string devDir = "/dev";               // where the device nodes are looked for
    std::string sysTtyDir = "/sys/class/tty";  // where ttyS ports tell their UART type
  };

  // Takes the COM folder from Z70_COM_DIR (read now).
  ComPortResolver();
  explicit ComPortResolver(Options options);

  static Options optionsFromEnvironment();
  const Options& options() const { return options_; }

  // The highest number the program shows.
  static constexpr int kMaxPorts = 9;

  // n for a name "COMn" with n in 1..kMaxPorts, otherwise 0.
  static int portNumber(const std::string& comName);

  // The path "COMn" stands for, or nothing when the name is not a port name or no device is
  // numbered n. The path is not checked for existence in the COM folder mode.
  std::optional<std::string> resolve(const std::string& comName) const;

  // True when the name resolves to a device that exists (in the COM folder mode: the entry and
  // the file it leads to exist). Nothing is opened.
  bool exists(const std::string& comName) const;

  // The real serial devices in numbering order (index 0 is COM1), at most kMaxPorts. Empty in
  // the COM folder mode.
  std::vector<std::string> scanDevices() const;

 private:
  Options options_;
};

}  // namespace z70
