#include "cli/CliPort.h"

#include "serial/CommErrorText.h"
#include "serial/SettingsIndex.h"

namespace z70 {

namespace {

ComPortResolver resolverFor() {
  ComPortResolver::Options options = ComPortResolver::optionsFromEnvironment();
  options.acceptPaths = true;
  return ComPortResolver(options);
}

}  // namespace

CliPort::CliPort(UiDispatcher& ui, TportChoice choice)
    : choice_(std::move(choice)), local_(ui, resolverFor()), network_(ui) {
  device_.setDeviceName(choice_.port);
  device_.setBaudRate(choice_.baud);
  device_.setParity(choice_.parity);
  device_.setDataBits(choice_.dataBits);
  device_.setStopBits(choice_.stopBits);
  device_.onRxChar = [this] { rx_.Serial1RxData(); };
  device_.onLineError = [this](unsigned errors) { rx_.Serial1LineError(errors); };
  device_.onError = [this](int errorNumber) { deviceError(errorNumber); };
}

void CliPort::deviceError(int errorNumber) {
  failed_ = true;
  // The exchange in progress must fail rather than wait for lines that cannot come.
  rx_.setCommErrFlag();
  if (record_ && device_.isOpen()) record_->setCommError(errorNumber);
}

bool CliPort::open(std::string& message) {
  rx_.reset();
  if (device_.open()) {
    failed_ = false;
    return true;
  }
  message = commErrorText(device_.lastError());
  return false;
}

bool CliPort::isOpen() {
  return device_.isOpen();
}

bool CliPort::writeCommand(const std::string& bytes) {
  return device_.write(bytes);
}

void CliPort::FlushSerialRx() {
  rx_.FlushSerialRx();
}

bool CliPort::GetCommErrFlag() {
  return rx_.GetCommErrFlag();
}

int CliPort::retrieveBaudRate() {
  return device_.baudRate();
}

bool CliPort::closePort() {
  device_.close();
  return !device_.isOpen();
}

std::string CliPort::commErrorText(int errorNumber) {
  auto lock = errorNumber == device_.lastError() ? device_.lastLockConflict() : std::nullopt;
  return choice_.port + ": " + z70::commErrorText(errorNumber, lock);
}

bool CliPort::takeReplyLine(std::string& line) {
  return rx_.takeReplyLine(line);
}

void CliPort::resetRxEvent() {
  rx_.discardBeforeCommand();
}

int CliPort::settingsIndex() {
  const int parity = choice_.parity == Parity::Even ? 1 : choice_.parity == Parity::Odd ? 2 : 0;
  return settingsindex::make(choice_.baud, parity, choice_.dataBits, choice_.stopBits);
}

void CliPort::applySettings(int index) {
  if (index < 0) return;
  choice_.baud = settingsindex::baudRate(index);
  const int parity = settingsindex::parityItem(index);
  choice_.parity = parity == 1 ? Parity::Even : parity == 2 ? Parity::Odd : Parity::None;
  choice_.dataBits = settingsindex::dataBits(index);
  choice_.stopBits = settingsindex::stopBits(index);
  device_.setBaudRate(choice_.baud);
  device_.setParity(choice_.parity);
  device_.setDataBits(choice_.dataBits);
  device_.setStopBits(choice_.stopBits);
}

}  // namespace z70
