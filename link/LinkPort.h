#pragma once

#include <string>

namespace z70 {

// Kind of a status notification: an error turns the status line red and shows a box.
enum class TstatusKind : int { Error = 0, Info = 1 };

// What the radio link needs of the serial port: its device, its receive path and the status
// line the user reads. The program's serial link (serial/SerialLink) implements it, in the
// program and in z70cli; unit tests use a fake.
//
// Threads: takeReplyLine() and resetRxEvent() run on the monitor thread; every other operation
// is called on the UI thread (the monitor thread reaches them through blocking hand-offs).
class TlinkPort {
 public:
  virtual ~TlinkPort() = default;

  // ---- UI thread
  virtual bool isOpen() = 0;
  // Writes the bytes as they stand (the caller adds the CR). False when the write failed; the
  // port has then already reported the error to the comm-error record.
  virtual bool writeCommand(const std::string& bytes) = 0;
  // Discards what was received so far (device buffer, partial line, queued lines) and clears
  // the line-error flag.
  virtual void FlushSerialRx() = 0;
  virtual bool GetCommErrFlag() = 0;
  // Current baud rate of the port settings (300 ... 38400).
  virtual int retrieveBaudRate() = 0;
  // Echo of the traffic to the terminal window.
  virtual void addLine(const std::string& text) = 0;
  // Status text of the COM port window and its status bar.
  virtual void updateStatus(const std::string& text, TstatusKind kind) = 0;
  virtual void showStatus() = 0;
  // The port is open but the connection under it was lost (a device server dropped it): the
  // next write makes a new one, to a radio that is back in data mode.
  virtual bool connectionLost() = 0;
  // The radio answered under the settings in force: they are the last that worked.
  virtual void settingsWorked() {}
  // A status message as the user should read it: the port may add what it knows of the cause
  // (its settings changed since the radio last answered). The text as given by default.
  virtual std::string withPortAdvice(const std::string& text) { return text; }
  // Closes the port; false when closing failed.
  virtual bool closePort() = 0;
  // The message for a serial port error with this system error number.
  virtual std::string commErrorText(int errorNumber) = 0;

  // ---- Monitor thread
  // One attempt to take a reply line (the consumer protocol): a queued line is taken at once;
  // with an empty queue it waits for the receive signal (at most one receive step, 100 ms)
  // and looks once more. False when no line was taken.
  virtual bool takeReplyLine(std::string& line) = 0;
  // Clears the receive signal before a command is written.
  virtual void resetRxEvent() = 0;
};

}  // namespace z70
