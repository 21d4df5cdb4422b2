#include "radio/Qvez70sRegs.h"

#include <charconv>
#include <limits>

#include "radio/PanelTexts.h"

namespace z70 {

namespace {

constexpr char kEsc = 27;
constexpr char kBackspace = 8;
constexpr int kGap = 5;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// A box's digits as a number; a number too long for the type counts as far above any range.
long long numberOf(const std::string& text) {
  long long n = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec == std::errc::result_out_of_range) return std::numeric_limits<long long>::max();
  if (ec != std::errc() || ptr != text.data() + text.size()) return -1;
  return n;
}

}  // namespace

Tqvez70sRegs::Tqvez70sRegs(std::string ioDialogCaption, TioExpansionValues& values,
                           const Clock& clock, Dialogs& dialogs)
    : Form("qvez70sRegs"),
      emulationMode(values.emulationMode),
      plcAddress(values.plcAddress),
      mainSerialPort(values.mainSerialPort),
      sleepMode(values.sleepMode),
      startTime(values.startTime),
      onTimer(values.onTimer),
      offTimer(values.offTimer),
      currentTime(values.currentTime),
      usePCClock(values.usePCClock),
      ioDialogCaption_(std::move(ioDialogCaption)),
      values_(values),
      clock_(clock),
      dialogs_(dialogs),
      numberBoxes_{{&plcAddress, &lPLCAddress, TioExpansionValues::kPlcAddressMax},
                   {&onTimer, &lONTimer, TioExpansionValues::kOnTimerMax},
                   {&offTimer, &lOFFTimer, TioExpansionValues::kOffTimerMax}} {
  setCaption(ioDialogCaption_);
  // Geometry inside the group box, which fills the window.
  add(box).setBounds(0, 0, 410, 290);
  add(emulationMode).setBounds(8, 16, 200, 110);
  add(sleepMode).setBounds(216, 16, 186, 110);
  add(lPLCAddress).setBounds(8, 136, 110, 24);
  add(plcAddress).setBounds(122, 136, 70, 24);
  add(lMainSerialPort).setBounds(8, 166, 110, 24);
  add(mainSerialPort).setBounds(122, 166, 70, 24);
  add(lstartTime).setBounds(216, 136, 110, 24);
  add(startTime).setBounds(332, 136, 70, 24);
  add(lONTimer).setBounds(216, 166, 110, 24);
  add(onTimer).setBounds(332, 166, 70, 24);
  add(lOFFTimer).setBounds(216, 196, 110, 24);
  add(offTimer).setBounds(332, 196, 70, 24);
  add(setCurrentTime).setBounds(8, 222, 110, 25);
  add(currentTime).setBounds(122, 222, 70, 24);
  add(usePCClock).setBounds(8, 252, 184, 24);
  add(defaults).setBounds(240, 252, 78, 25);
  add(save).setBounds(324, 252, 78, 25);
  add(pcClockTick);
  lPLCAddress.focusControl = &plcAddress;
  lMainSerialPort.focusControl = &mainSerialPort;
  lstartTime.focusControl = &startTime;
  lONTimer.focusControl = &onTimer;
  lOFFTimer.focusControl = &offTimer;
  setBounds(0, 0, box.width(), box.height());
  setClientSize(box.width(), box.height());
  applyTexts();

  emulationMode.onClick = [this] { emulationModeClick(); };
  sleepMode.onClick = [this] { sleepModeClick(); };
  mainSerialPort.onClick = [this] { mainSerialPortClick(); };
  setCurrentTime.onClick = [this] { setCurrentTimeClick(); };
  usePCClock.onClick = [this] { usePCClockClick(); };
  currentTime.onChange = [this] { currentTimeChange(); };
  pcClockTick.setInterval(1000);
  pcClockTick.setEnabled(false);
  pcClockTick.onTimer = [this] { pcClockTickTimer(); };
  defaults.onClick = [this] { defaultsClick(); };
  save.onClick = [this] { saveClick(); };
  for (const NumberBox& b : numberBoxes_) {
    Edit& e = *b.box;
    e.onEnter = [this, &e] { plcAddressEnter(e); };
    e.onKeyPress = [this, &e](char& key) { plcAddressKeyPress(e, key); };
    e.onExit = [this, &e] { plcAddressExit(e); };
  }
  for (Edit* e : {&startTime, &currentTime}) {
    e->onEnter = [this, e] { plcAddressEnter(*e); };
    e->onKeyPress = [this, e](char& key) { startTimeKeyPress(*e, key); };
  }
  onCreate = [this] { FormCreate(); };
  onShow = [this] { FormShow(); };
  onHide = [this] { pcClockTick.setEnabled(false); };
}

void Tqvez70sRegs::applyTexts() {
  setCaption(ioDialogCaption_);
  emulationMode.setHint("Select PLC emulation mode");
  lPLCAddress.setCaption("PLC Address");
  plcAddress.setHint("Enter PLC address for this radio, range 0 to " +
                     std::to_string(TioExpansionValues::kPlcAddressMax));
  lMainSerialPort.setCaption("Main Serial Port");
  sleepMode.setHint("Low power options for this radio");
  lstartTime.setCaption("Start Time");
  startTime.setHint("Start Time. 24 hour clock");
  lONTimer.setCaption("Radio ON Time");
  onTimer.setHint("Time on after wake up. Range 0 to " +
                  std::to_string(TioExpansionValues::kOnTimerMax) + " seconds");
  lOFFTimer.setCaption("Radio OFF Time");
  offTimer.setHint("Sleep time after ON time expires. Range 0 to " +
                   std::to_string(TioExpansionValues::kOffTimerMax) + " seconds");
  setCurrentTime.setCaption("Current Time");
  usePCClock.setCaption("Use PC clock");
  defaults.setCaption("Defaults");
  save.setCaption("Apply");
}

void Tqvez70sRegs::FormCreate() {
  defaultsClick();
}

void Tqvez70sRegs::FormShow() {
  applyTexts();
  usePCClock.setChecked(true);
  usePCClockClick();
  // Defaults and Apply stay inside the window with room to spare.
  setConstraints(save.left() + save.width() + kGap, save.top() + save.height() + kGap, 0, 0);
  changed_ = false;
}

void Tqvez70sRegs::defaultsClick() {
  values_.defaultsClick();
  emulationModeClick();
  sleepModeClick();
  usePCClockClick();
  changed_ = false;
}

void Tqvez70sRegs::emulationModeClick() {
  const int pos = emulationMode.itemIndex();
  // Only the PLC emulations answer to an address.
  plcAddress.setEnabled(pos == 2 || pos == 3);
  // Only the user's choice is a change: the program sets the selector while the dialog is
  // hidden (a radio shown, a poll, a read), and that is no edit to save.
  if (visible()) changed_ = true;
}

void Tqvez70sRegs::sleepModeClick() {
  const int pos = sleepMode.itemIndex();
  startTime.setEnabled(pos == 2);
  onTimer.setEnabled(pos == 1 || pos == 2);
  offTimer.setEnabled(pos == 2);
  if (visible()) changed_ = true;
}

void Tqvez70sRegs::mainSerialPortClick() {
  changed_ = true;
}

void Tqvez70sRegs::setCurrentTimeClick() {
  currentTime.setText(hoursMinutes(clock_.now()));
}

void Tqvez70sRegs::usePCClockClick() {
  const bool pc = usePCClock.checked();
  setCurrentTime.setEnabled(!pc);
  currentTime.setReadOnly(pc);
  pcClockTick.setEnabled(pc && visible());
  if (pc) {
    showPcTime();
    return;
  }
  if (!pcTimeShown_) return;
  pcTimeShown_ = false;
  // A box that held no time keeps the PC's, a good start for setting the radio's clock.
  if (keptTime_.find_first_of("0123456789") != std::string::npos) currentTime.setText(keptTime_);
}

void Tqvez70sRegs::showPcTime() {
  if (!pcTimeShown_) keptTime_ = currentTime.text();
  pcTimeShown_ = true;
  const std::string now = hoursMinutes(clock_.now());
  if (currentTime.text() == now) return;
  settingPcTime_ = true;
  currentTime.setText(now);
  settingPcTime_ = false;
}

void Tqvez70sRegs::currentTimeChange() {
  if (!pcTimeShown_ || settingPcTime_) return;
  keptTime_ = currentTime.text();
  showPcTime();
}

void Tqvez70sRegs::pcClockTickTimer() {
  if (usePCClock.checked()) showPcTime();
}

void Tqvez70sRegs::escapePressed() {
  close();
}

std::string& Tqvez70sRegs::entryTextOf(const Edit& box) {
  const Edit* boxes[] = {&plcAddress, &startTime, &onTimer, &offTimer, &currentTime};
  for (size_t i = 0; i < 5; ++i)
    if (boxes[i] == &box) return entryText_[i];
  return entryText_[0];
}

const Tqvez70sRegs::NumberBox& Tqvez70sRegs::numberBox(const Edit& box) const {
  for (const NumberBox& b : numberBoxes_)
    if (b.box == &box) return b;
  return numberBoxes_[0];
}

void Tqvez70sRegs::plcAddressEnter(Edit& box) {
  entryTextOf(box) = box.text();
}

void Tqvez70sRegs::plcAddressKeyPress(Edit& box, char& key) {
  if (key == kEsc) {
    // The first Esc undoes the box's edit, the next one closes the dialog.
    if (box.text() == entryTextOf(box)) escapePressed();
    box.setText(entryTextOf(box));
    key = 0;
  } else {
    changed_ = true;
  }
  if (!isDigit(key) && key != kBackspace) key = 0;
  // The text before the key: a digit just typed is judged with the next key or on leaving.
  // A text set to its bound takes no key on top of it.
  if (!checkFieldRange(numberBox(box))) key = 0;
}

void Tqvez70sRegs::startTimeKeyPress(Edit& box, char& key) {
  if (key == kEsc) {
    // The first Esc undoes the box's edit, the next one closes the dialog; the box showing the
    // PC's time holds no edit of the user's.
    if (box.readOnly() || box.text() == entryTextOf(box))
      escapePressed();
    else
      box.setText(entryTextOf(box));
    key = 0;
    return;
  }
  // Keys in the box showing the PC's time change nothing.
  if (box.readOnly()) {
    key = 0;
    return;
  }
  // The box's "hh:mm" mask takes digits only, in the digit positions.
  changed_ = true;
}

bool Tqvez70sRegs::checkFieldRange(const NumberBox& b) {
  Edit& box = *b.box;
  if (box.text().empty()) return true;
  const long long n = numberOf(box.text());
  const int min = 0;
  const std::string range = std::to_string(min) + "-" + std::to_string(b.max);
  const std::string said = b.label->caption() + ": " + box.text() + " ";
  if (n < min || n > b.max) {
    const bool low = n < min;
    dialogs_.error(said + std::string(low ? panelText::tooLow : panelText::tooHigh) + range);
    box.setText(std::to_string(low ? min : b.max));
    box.setFocus();
    return false;
  }
  if (n == 0) box.setText("0");
  return true;
}

void Tqvez70sRegs::plcAddressExit(Edit& box) {
  const NumberBox& b = numberBox(box);
  if (box.text().empty()) {
    dialogs_.error(b.label->caption() + std::string(panelText::needsValue));
    box.setFocus();
    return;
  }
  // A number left with the mouse is judged too, so no out-of-range value waits for Set Radio.
  checkFieldRange(b);
}

void Tqvez70sRegs::saveClick() {
  hide();
}

}  // namespace z70
