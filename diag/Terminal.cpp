/*
 * Shows the traffic handed to addLine, each piece stamped with the local time, and sends the lines
 * the user types. A typed line runs from inputKeyPress through remember, which stores it in the
 * history, to sender_; inputKeyDown brings earlier lines back by moving recall_ through that
 * history. The constructor ties the form's events to the methods here. FormCreate loads history
 * and window size from the settings, FormClose writes the size, and the history is written
 * whenever a command is added. Nothing is collected while the window is hidden, and hiding it
 * empties the screen.
 */
#include "diag/Terminal.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>

namespace z70 {

namespace {
constexpr const char* kCaption = "terminal";
constexpr char kEnter = 13;
constexpr const char* kSaveTitle = "Save Terminal As";
constexpr const char* kSaveFilter = "Text File (*.txt)|*.txt|All Files (*.*)|*.*";
constexpr const char* kSaveFailed = "Unable to write the file ";
}  // namespace

Tterminal::Tterminal(SettingsStore& settings, std::string settingsKey, const Clock& clock,
                     Dialogs& dialogs)
    : Form("terminal"),
      settings_(settings),
      settingsKey_(std::move(settingsKey)),
      clock_(clock),
      dialogs_(dialogs) {
  setCaption(kCaption);
  add(termScreen);
  add(input);
  termScreen.maxLines = kScrollback;
  termScreen.maxBytes = kScrollbackBytes;
  copyItem = &screenMenu.add("copyItem", "&Copy");
  clearItem = &screenMenu.add("clearItem", "C&lear");
  saveAsItem = &screenMenu.add("saveAsItem", "Save &As...");
  clearItem->onClick = [this] { clearClick(); };
  saveAsItem->onClick = [this] { saveAsClick(); };
  setBounds(0, 0, kDesignWidth, kDesignHeight);
  input.onKeyPress = [this](char& key) { inputKeyPress(key); };
  onCreate = [this] { FormCreate(); };
  onShow = [this] { FormShow(); };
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

// Makes unprintable bytes visible: the bytes 41 54 01 0D come out as "AT<0x01>" followed by the
// CR, which is taken off first and put back at the end.
std::string Tterminal::byteView(std::string_view bytes) {
  // The CR that ends every command sent is the line's end, not part of what is shown.
  const bool terminated = !bytes.empty() && bytes.back() == '\r';
  if (terminated) bytes.remove_suffix(1);
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    // Without the cast a byte from 0x80 up could be negative as a char and would print as eight
    // hex digits instead of two.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b <= 0x7E) {
      out += c;
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "<0x%02X>", b);
      out += esc;
    }
  }
  if (terminated) out += '\r';
  return out;
}

void Tterminal::addLine(const std::string& text) {
  if (!visible()) return;
  termScreen.addLine(timeOfDay(clock_.now()) + byteView(text));
}

void Tterminal::inputKeyPress(char& key) {
  if (key != kEnter) return;
  std::string text = input.text();
  remember(text);
  // An empty line is sent as well, though remember does not store it. Without a sender the line is
  // only remembered and cleared.
  if (sender_) sender_->sendCommand(text);
  input.setText("");
  key = 0;
}

void Tterminal::inputKeyDown(int key) {
  // recall_ runs from 0 to history_.size(), where the size itself stands for the blank line after
  // the newest command. With three commands it starts at 3: Up gives 2, the newest, and Down
  // returns to 3 and an empty input.
  if (key == kKeyUp && recall_ > 0) {
    --recall_;
  } else if (key == kKeyDown && recall_ < history_.size()) {
    ++recall_;
  } else {
    return;
  }
  const std::string text = recall_ < history_.size() ? history_[recall_] : std::string();
  input.setText(text);
  input.setSelection(static_cast<int>(text.size()), 0);
}

void Tterminal::remember(const std::string& command) {
  // Only a repeat of the latest command is left out: A, A is stored once, but A, B, A keeps all
  // three.
  if (!command.empty() && (history_.empty() || history_.back() != command)) {
    history_.push_back(command);
    while (history_.size() > kHistory) history_.pop_front();
    saveHistory();
  }
  recall_ = history_.size();
}

void Tterminal::loadHistory() {
  history_.clear();
  if (auto key = settings_.openUserKey(settingsKey_, false)) {
    const std::string all = key->readString(kKeyHistory);
    std::size_t start = 0;
    // Empty pieces are dropped and a last piece without a line break still counts: "AT\n\nATI"
    // gives "AT" and "ATI".
    while (start < all.size()) {
      std::size_t end = all.find('\n', start);
      if (end == std::string::npos) end = all.size();
      if (end > start) history_.push_back(all.substr(start, end - start));
      start = end + 1;
    }
    while (history_.size() > kHistory) history_.pop_front();
  }
  recall_ = history_.size();
}

void Tterminal::saveHistory() {
  auto key = settings_.openUserKey(settingsKey_, true);
  if (!key) return;
  // A typed line cannot hold a line break, so one joins them.
  std::string all;
  for (const auto& c : history_) all += c + '\n';
  key->writeString(kKeyHistory, all);
}

void Tterminal::clearClick() {
  termScreen.clear();
}

void Tterminal::saveAsClick() {
  const std::string path = dialogs_.saveFile(kSaveTitle, kSaveFilter, "", "txt");
  if (path.empty()) return;
  // A failed open is not tested here: it sets the stream's error state, the writes then do
  // nothing, and the one test after flush reports it like a failed write.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const auto& line : termScreen.lines()) out << line << '\n';
  out.flush();
  if (!out) dialogs_.error(kSaveFailed + path);
}

void Tterminal::FormShow() {
  if (!owner_) return;
  // Beside the main window, not over it: on its right, or on its left where the screen ends
  // first. With room for its width on neither side it goes to the side with more room,
  // narrowed to that room while the room still holds a readable terminal, else at its width
  // over the main window (the view keeps the whole window on the screen).
  const Bounds& area = screenArea();
  const Bounds& o = owner_->bounds();
  int left = o.left + o.width + kBesideGap;
  int w = width();
  if (area.width > 0 && left + w > area.left + area.width) {
    // Say the gap is 10, the screen spans 0 to 1000, the main window 300 to 800 and the terminal
    // is 400 wide: it would end at 1210. roomRight is 190 and roomLeft 290, so it goes left, 290
    // wide at 0 if kMinBesideWidth allows, else 400 wide at 0.
    const int roomRight = area.left + area.width - left;
    const int roomLeft = o.left - kBesideGap - area.left;
    if (roomLeft >= w) {
      left = o.left - kBesideGap - w;
    } else {
      const int room = std::max(roomLeft, roomRight);
      if (room >= kMinBesideWidth) w = room;
      if (roomLeft > roomRight) left = std::max(o.left - kBesideGap - w, area.left);
    }
  }
  setBounds(left, owner_->top(), w, height());
}

void Tterminal::FormCreate() {
  // Loaded before the early returns below, so a missing size does not cost the history.
  loadHistory();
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
  // The input gets one and a half times atHeight in whole pixels, 13 giving 19, and the screen
  // takes the rest.
  int h = atHeight;
  int inputHeight = h + h / 2;
  int screenHeight = clientHeight() - inputHeight;
  termScreen.setBounds(0, 0, clientWidth(), screenHeight);
  input.setBounds(0, screenHeight, clientWidth(), inputHeight);
}

}  // namespace z70
