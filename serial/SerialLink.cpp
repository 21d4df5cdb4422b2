/*
 * Joins one serial device to the receive path, the error record, the echo, the log and the status
 * line. Received characters and line errors go from the device into the receive path, while a
 * failed operation goes to deviceFault, which flags it for the exchange in progress and reports
 * its number. Outgoing text is written straight to the device, and the optional parts are tested
 * for null before each use.
 */
#include "serial/SerialLink.h"

#include "link/LinkTexts.h"
#include "platform/BaudRates.h"
#include "platform/Trace.h"
#include "serial/CommErrorText.h"

namespace z70 {

namespace {

// The port keeps one name in the trace across its parts (see ReceivePath).
constexpr const char* kClass = "TPort";
constexpr const char* kSending = "Sending: ";

// Every kind but Info becomes 0 for the status line.
int toLineKind(TstatusKind kind) {
  return kind == TstatusKind::Info ? PortStatusLine::kStatusKindInfo : 0;
}

}  // namespace

SerialLink::SerialLink(SerialDevice& device, Dialogs* unrecorded)
    : device_(device), unrecorded_(unrecorded), rx_(device) {
  device_.onRxChar = [this] { rx_.Serial1RxData(); };
  device_.onLineError = [this](unsigned errors) { rx_.Serial1LineError(errors); };
  device_.onError = [this](int errorNumber) { deviceFault(errorNumber); };
}

// The device is held by reference and can outlive this object. Its callbacks capture this, so they
// are emptied before the members they use are destroyed.
SerialLink::~SerialLink() {
  device_.onRxChar = nullptr;
  device_.onLineError = nullptr;
  device_.onError = nullptr;
}

// While retrying, a fault leaves only its trace line. Otherwise the flag is set before the number
// is handed on, and the dialog is used only when no record is set.
void SerialLink::deviceFault(int errorNumber) {
  Trace::write(kClass, "Serial1Error", "error " + std::to_string(errorNumber));
  if (retrying_) return;
  rx_.setCommErrFlag();
  if (record_) {
    record_->setCommError(errorNumber);
  } else if (unrecorded_) {
    // No thread to tell the user yet; nobody else will.
    unrecorded_->error(errorPrefix_ + z70::commErrorText(errorNumber, device_.lastLockConflict()));
  }
}

// ---- Typed commands

void SerialLink::sendCommand(const std::string& text) {
  sendLine(text);
}

bool SerialLink::sendLine(const std::string& text) {
  if (logging_ && log_) log_->logLine(1, "Send(): " + text, rx_.rxLineCount());
  // "&&&" never reaches the radio: it is not a command a user may send by hand.
  if (text.find("&&&") != std::string::npos) {
    // The attempt is logged but not echoed, and the status line is shown anew instead of "Sending:
    // ". The result is true because the port refused nothing.
    showStatus();
    return true;
  }
  // The echo comes before the write, so a line the port refuses still appears in the terminal, but
  // without a "Sending: " status.
  if (echo_) echo_->addLine(" < " + text);
  // A failure has gone through deviceFault, which reports it.
  if (!device_.write(text + '\r')) return false;
  if (status_) status_->updateStatus(kSending + text, PortStatusLine::kStatusKindInfo);
  return true;
}

// ---- TlinkPort

bool SerialLink::isOpen() {
  return device_.isOpen();
}

bool SerialLink::writeCommand(const std::string& bytes) {
  return device_.write(bytes);
}

void SerialLink::FlushSerialRx() {
  rx_.FlushSerialRx();
}

bool SerialLink::GetCommErrFlag() {
  return rx_.GetCommErrFlag();
}

int SerialLink::retrieveBaudRate() {
  const int rate = device_.baudRate();
  return isKnownBaudRate(rate) ? rate : 9600;
}

void SerialLink::addLine(const std::string& text) {
  if (echo_) echo_->addLine(text);
}

void SerialLink::updateStatus(const std::string& text, TstatusKind kind) {
  if (status_) status_->updateStatus(text, toLineKind(kind));
}

void SerialLink::showStatus() {
  if (status_) status_->showStatus();
}

bool SerialLink::connectionLost() {
  return device_.connectionLost();
}

// Without a status line there is no summary to keep, so withPortAdvice goes on returning its text
// unchanged.
void SerialLink::settingsWorked() {
  if (status_) lastWorked_ = status_->settingsSummary();
}

// Only a text equal to kUnableRadio is extended, and only once some settings have worked and the
// present summary differs from them.
std::string SerialLink::withPortAdvice(const std::string& text) {
  if (!status_ || text != linktext::kUnableRadio || lastWorked_.empty()) return text;
  const std::string now = status_->settingsSummary();
  if (now == lastWorked_) return text;
  return linktext::portSettingsAdvice(text, now, lastWorked_);
}

// The result is read back from the device after the close, not assumed.
bool SerialLink::closePort() {
  device_.close();
  return !device_.isOpen();
}

std::string SerialLink::commErrorText(int errorNumber) {
  // The lock details belong to the number the device failed with last.
  auto lock = errorNumber == device_.lastError() ? device_.lastLockConflict() : std::nullopt;
  return errorPrefix_ + z70::commErrorText(errorNumber, lock);
}

bool SerialLink::takeReplyLine(std::string& line) {
  return rx_.takeReplyLine(line);
}

void SerialLink::resetRxEvent() {
  rx_.discardBeforeCommand();
}

}  // namespace z70
