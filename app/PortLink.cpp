/*
 * Joins the serial device, the receive path and the status line into the one port that the radio
 * link talks to. Most calls are passed straight on. The state of its own is the optional echo and
 * the settings that last worked, which settingsWorked() records and withPortAdvice() later
 * compares with the current ones.
 */
#include "app/PortLink.h"

#include "link/LinkTexts.h"
#include "serial/CommErrorText.h"

namespace z70 {

TportLink::TportLink(SerialDevice& device, ReceivePath& rx, PortStatusLine& status)
    : device_(device), rx_(rx), status_(status) {}

bool TportLink::isOpen() {
  return device_.isOpen();
}

bool TportLink::writeCommand(const std::string& bytes) {
  return device_.write(bytes);
}

void TportLink::FlushSerialRx() {
  rx_.FlushSerialRx();
}

bool TportLink::GetCommErrFlag() {
  return rx_.GetCommErrFlag();
}

int TportLink::retrieveBaudRate() {
  return status_.getBaudRate();
}

void TportLink::addLine(const std::string& text) {
  // Without a terminal attached the line is dropped.
  if (echo_) echo_->addLine(text);
}

void TportLink::updateStatus(const std::string& text, TstatusKind kind) {
  status_.updateStatus(text, kind == TstatusKind::Info ? PortStatusLine::kStatusKindInfo : 0);
}

void TportLink::settingsWorked() {
  lastWorked_ = status_.settingsSummary();
}

std::string TportLink::withPortAdvice(const std::string& text) {
  // Other messages pass unchanged, as does this one before any settings have worked. If they are
  // still the same settings, they are not the likely cause, so no advice is added.
  if (text != linktext::kUnableRadio || lastWorked_.empty()) return text;
  const std::string now = status_.settingsSummary();
  if (now == lastWorked_) return text;
  return linktext::portSettingsAdvice(text, now, lastWorked_);
}

void TportLink::showStatus() {
  status_.showStatus();
}

bool TportLink::connectionLost() {
  return device_.connectionLost();
}

bool TportLink::closePort() {
  device_.close();
  // The result comes from asking the device again after the close, so true means that it reports
  // itself closed.
  return !device_.isOpen();
}

std::string TportLink::commErrorText(int errorNumber) {
  // The lock details belong to the number the device failed with last.
  auto lock = errorNumber == device_.lastError() ? device_.lastLockConflict() : std::nullopt;
  // The namespace is needed: inside the class the bare name finds this one-argument member, not
  // the free function.
  return z70::commErrorText(errorNumber, lock);
}

bool TportLink::takeReplyLine(std::string& line) {
  return rx_.takeReplyLine(line);
}

void TportLink::resetRxEvent() {
  rx_.discardBeforeCommand();
}

}  // namespace z70
