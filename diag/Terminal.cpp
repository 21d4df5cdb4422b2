#include "diag/Terminal.h"

#include <cstdio>
#include <ctime>

namespace z70 {

namespace {
constexpr const char* kCaption = "terminal";
constexpr const char* kKeyWidth = "termWidth";
constexpr const char* kKeyHeight = "termHeight";
constexpr char kEnter = 13;
}  // namespace

Tterminal::Tterminal(SettingsStore& settings, std::string settingsKey, const Clock& clock)
    : Form("terminal"), settings_(settings), settingsKey_(std::move(settingsKey)), clock_(clock) {
  setCaption(kCaption);
  add(termScreen);
  add(input);
  setBounds(0, 0, kDesignWidth, kDesignHeight);
  input.onKeyPress = [this](char& key) { inputKeyPress(key); };
  onCreate = [this] { FormCreate(); };
  onClose = [this] { FormClose(); };
  onHide = [this] { FormHide(); };
  onResize = [this] { FormResize(); };
}

std::string Tterminal::timeOfDay(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  std::time_t tt = system_clock::to_time_t(t);
  // to_time_t may round; take the milliseconds from the whole second below t.
  auto secondStart = system_clock::from_time_t(tt);
  if (secondStart > t) {
    --tt;
    secondStart -= seconds(1);
  }
  auto ms = duration_cast<milliseconds>(t - secondStart).count();
  std::tm tm = *std::localtime(&tt);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(ms));
  return buf;
}

void Tterminal::addLine(const std::string& text) {
  if (!visible()) return;
  termScreen.addLine(timeOfDay(clock_.now()) + text);
}

void Tterminal::inputKeyPress(char& key) {
  if (key != kEnter) return;
  std::string text = input.text();
  if (sender_) sender_->sendCommand(text);
  input.setText("");
  key = 0;
}

void Tterminal::FormCreate() {
  auto key = settings_.openUserKey(settingsKey_, true);
  if (!key) return;
  // The height is applied only after a good width.
  auto width = key->readInteger(kKeyWidth);
  if (!width) return;
  setWidth(*width);
  auto height = key->readInteger(kKeyHeight);
  if (!height) return;
  setHeight(*height);
}

void Tterminal::FormClose() {
  auto key = settings_.openUserKey(settingsKey_, true);
  if (!key) return;
  key->writeInteger(kKeyWidth, width());
  key->writeInteger(kKeyHeight, height());
}

void Tterminal::FormHide() {
  termScreen.clear();
  input.setText("");
}

void Tterminal::FormResize() {
  int h = atHeight;
  int inputHeight = h + h / 2;
  int screenHeight = clientHeight() - inputHeight;
  termScreen.setBounds(0, 0, clientWidth(), screenHeight);
  input.setBounds(0, screenHeight, clientWidth(), inputHeight);
}

}  // namespace z70
