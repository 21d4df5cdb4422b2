#pragma once

#include <array>
#include <memory>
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
//
// A number stays bound to its device while the device is present: unplugging another adapter
// does not renumber it. A device that comes (back) takes the lowest free number. Devices are
// told apart by their persistent identity: the /dev/serial/by-id link that leads to them, or
// their own path when they have none. Copies of a resolver share one table of bindings, so the
// port list and the device that opens a port agree on what COMn is. UI thread only.
class ComPortResolver {
 public:
  struct Options {
    std::string comDir;                        // not empty: the COM folder mode
    std::string devDir = "/dev";               // where the device nodes are looked for
    std::string sysTtyDir = "/sys/class/tty";  // where ttyS ports tell their UART type
    // A name that is an absolute path ("/dev/ttyUSB0") stands for that device. The command-line
    // program takes paths; the window program shows only COM names.
    bool acceptPaths = false;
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
  // numbered n. With acceptPaths, an absolute path stands for itself. The path is not checked for
  // existence in the COM folder mode.
  std::optional<std::string> resolve(const std::string& comName) const;

  // True when the name resolves to a device that exists (in the COM folder mode: the entry and
  // the file it leads to exist). Nothing is opened.
  bool exists(const std::string& comName) const;

  // The real serial devices by number (index 0 is COM1; "" for a number whose device has
  // gone), at most kMaxPorts. Empty in the COM folder mode.
  std::vector<std::string> scanDevices() const;

  // The /dev/serial/by-id path of the device "COMn" stands for; empty when it has none.
  std::string identity(const std::string& comName) const;
  // The COM name of the device with this by-id path now; empty when none.
  std::string findIdentity(const std::string& identity) const;
  // A name for people: the adapter and its serial number from the by-id name, or from sysfs
  // for a USB device, or the device path; empty when "COMn" stands for nothing.
  std::string describe(const std::string& comName) const;

  // "usb-FTDI_FT232R_USB_UART_A12345-if00-port0" -> "FTDI FT232R USB UART (A12345)".
  static std::string describeById(const std::string& byIdName);

 private:
  struct Device {
    std::string path;  // what opens it
    std::string real;  // symbolic links resolved
    std::string byId;  // the by-id link leading to it; may be empty
    std::string key() const { return byId.empty() ? real : byId; }
  };
  // The devices present, in numbering order, before any binding.
  std::vector<Device> presentDevices() const;
  // The devices by number after the bindings are brought up to date.
  std::vector<std::optional<Device>> boundDevices() const;
  std::string describeFolderEntry(const std::string& comName) const;
  std::string describeFromSysfs(const std::string& real) const;

  Options options_;
  // The identity bound to each number.
  std::shared_ptr<std::array<std::string, kMaxPorts>> bindings_ =
      std::make_shared<std::array<std::string, kMaxPorts>>();
};

}  // namespace z70
