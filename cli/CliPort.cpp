/*
 * Puts the chosen settings on the device and stands between the serial link and whoever wants its
 * errors. The link reports faults to setCommError(), which remembers the failure and passes it on.
 * Setting changes go to both choice_ and the device, so settingsIndex() matches what is in force.
 */
#include "cli/CliPort.h"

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
  link_.setErrorPrefix(choice_.port + ": ");
  link_.setCommErrorRecord(this);
}

// The failure is remembered even with no record set, and lasts until the next successful open().
void CliPort::setCommError(int errorNumber) {
  failed_ = true;
  // The exchange in progress fails by the link's flag; an open that failed is told by open().
  if (record_ && device_.isOpen()) record_->setCommError(errorNumber);
}

bool CliPort::open(std::string& message) {
  link_.receivePath().reset();
  if (device_.open()) {
    failed_ = false;
    return true;
  }
  message = link_.commErrorText(device_.lastError());
  return false;
}

int CliPort::settingsIndex() {
  // Parity is numbered 0 none, 1 even, 2 odd; applySettings() must read it back the same way.
  const int parity = choice_.parity == Parity::Even ? 1 : choice_.parity == Parity::Odd ? 2 : 0;
  return settingsindex::make(choice_.baud, parity, choice_.dataBits, choice_.stopBits);
}

void CliPort::applySettings(int index) {
  // A negative index leaves the settings as they are.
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
