/*
 * Builds the set of simulated radios, from a built-in demo or from an INI file, finds them by slot
 * or radio ID, and writes their registers out as INI text. Both builders go the same way: add()
 * creates a radio from its slot and type, presets fill its registers, then save() and reset() are
 * run on it. The list stays sorted by slot, which fixes the order of the dump and decides which
 * radio is found when two answer to the same ID. Nothing here takes a lock; RadioSim holds its own
 * mutex around its calls.
 */
#include "tools/radiosim/Network.h"

#include <algorithm>
#include <charconv>
#include <fstream>

#include "platform/IniFile.h"
#include "tools/radiosim/RegisterCatalogue.h"

namespace z70::radiosim {

namespace {

// The whole text must be one decimal number that fits an int: "-5" gives -5, while "", "12x", "
// 12" and "+5" give nullopt. Callers check the range themselves.
std::optional<int> toInt(std::string_view t) {
  int v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

// Changes ASCII letters only, whatever the locale.
std::string lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// Network files carry comments after the values ("id=0 ; which radio"); values never hold a
// blank followed by ";".
std::string stripComment(std::string v) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    // A ";" counts only at the start or after a blank, so "a;b" stays whole and "; note" leaves an
    // empty value. The blanks before the comment go in the loop below.
    if (v[i] == ';' && (i == 0 || v[i - 1] == ' ' || v[i - 1] == '\t')) {
      v.erase(i);
      break;
    }
  }
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.pop_back();
  return v;
}

// For the demo, whose values are fixed in the code; load() checks the result that is dropped here.
void preset(SimRadio& r, int reg, const char* text) {
  r.preset(reg, text);
}

}  // namespace

// The returned reference stays good while more radios are added, because the vector holds pointers
// and sorting moves only those. Adding the same slot again destroys the earlier radio, and
// references to it with it.
SimRadio& Network::add(int slot, int type) {
  auto it = std::find_if(radios_.begin(), radios_.end(),
                         [slot](const auto& r) { return r->slot() == slot; });
  auto radio = std::make_unique<SimRadio>(slot, type);
  // Taken before the moves below, which leave the unique_ptr empty.
  SimRadio& ref = *radio;
  if (it != radios_.end()) {
    *it = std::move(radio);
  } else {
    radios_.push_back(std::move(radio));
    std::sort(radios_.begin(), radios_.end(),
              [](const auto& a, const auto& b) { return a->slot() < b->slot(); });
  }
  return ref;
}

SimRadio* Network::bySlot(int slot) {
  for (auto& r : radios_) {
    if (r->slot() == slot) return r.get();
  }
  return nullptr;
}

const SimRadio* Network::bySlot(int slot) const {
  return const_cast<Network*>(this)->bySlot(slot);
}

// Looked up on each call, so a new local slot counts at once. Null when no radio has that slot.
SimRadio* Network::local() {
  return bySlot(localSlot_);
}
const SimRadio* Network::local() const {
  return bySlot(localSlot_);
}

// Goes up the slots, so the lowest slot wins when several radios answer to the ID. The local radio
// is left out by slot, not by ID, so a remote that shares its ID can still be found.
SimRadio* Network::remoteById(int id) {
  for (auto& r : radios_) {
    if (r->slot() != localSlot_ && r->answersTo(id)) return r.get();
  }
  return nullptr;
}

Network Network::demo() {
  // One group (ID 12, security 4711, band 2) at 9600 8N1: a master on the port, a slave of each
  // type, a repeater with two slaves behind it, a radio out of reach, one the demo project does
  // not list and one the demo project keeps under another ID (11) than the one it reports (21).
  // Most status readings drift; radio 5's supply sags.
  Network n;
  n.groupsApart = true;
  // Reads the type to choose the registers, so it works on a radio that add() has already made.
  auto group = [](SimRadio& r) {
    preset(r, 0, "12");
    preset(r, 2, "4711");
    if (r.type() == 2) {  // first generation: repeaters in 5, band in 7
      preset(r, 5, "Y");
      preset(r, 7, "2");
    } else {
      preset(r, 4, "Y");
      preset(r, 6, "2");
    }
    preset(r, 30, "9027");
    preset(r, 31, "9152");
  };
  SimRadio& master = n.add(0, 0);
  group(master);
  preset(master, 3, "M");
  preset(master, 13, "10");

  SimRadio& plc = n.add(1, 0);  // bound to its master, with Modicon PLC emulation
  group(plc);
  plc.drift = {6, 0, 2};
  preset(plc, 7, "N");
  preset(plc, 8, "0");
  preset(plc, 12, "0");
  preset(plc, 10, "-68");
  preset(plc, 16, "13.6");
  preset(plc, 17, "27");
  preset(plc, 25, "1");
  preset(plc, 100, "2");
  preset(plc, 101, "17");
  preset(plc, 102, "485");

  SimRadio& v2 = n.add(2, 1);  // a steady spot: its readings only wobble
  group(v2);
  preset(v2, 12, "0");
  preset(v2, 10, "-74");
  preset(v2, 16, "12.9");
  preset(v2, 17, "31");
  preset(v2, 26, "P");

  SimRadio& v1 = n.add(3, 2);  // first generation, bound to master 0
  group(v1);
  v1.drift = {4, 0, 0};
  preset(v1, 8, "N");
  preset(v1, 12, "0");
  preset(v1, 10, "-79");

  SimRadio& repeater = n.add(4, 1);
  group(repeater);
  repeater.drift = {3, 0, 1};
  preset(repeater, 3, "R");
  preset(repeater, 12, "0");
  preset(repeater, 10, "-81");
  preset(repeater, 16, "13.1");
  preset(repeater, 17, "22");

  SimRadio& behind = n.add(5, 1);  // reaches the master through repeater 4; its supply sags
  group(behind);
  // The middle number is the supply sag in volts per minute, 0 for the other radios of the demo.
  behind.drift = {6, 0.1, 2};
  // Register 12 names the repeater the radio is attached to, here radio 4; the slaves that hold 0
  // reach the master directly.
  preset(behind, 12, "4");
  preset(behind, 10, "-88");
  preset(behind, 16, "12.4");
  preset(behind, 17, "19");

  SimRadio& away = n.add(6, 0);
  group(away);
  away.reachable = false;
  preset(away, 12, "0");

  SimRadio& behind2 = n.add(7, 0);  // also behind repeater 4; drops out for a while
  group(behind2);
  behind2.drift = {6, 0, 2};
  // RadioSim counts the dials to this radio and logs it as back on the fifth, 3 + 2.
  behind2.dropout = {3, 2};
  preset(behind2, 12, "4");
  preset(behind2, 10, "-92");
  preset(behind2, 16, "13.8");
  preset(behind2, 17, "21");

  SimRadio& stranger = n.add(9, 1);
  group(stranger);
  stranger.drift = {5, 0, 0};
  preset(stranger, 12, "0");
  preset(stranger, 10, "-71");
  preset(stranger, 16, "13.3");
  preset(stranger, 17, "25");

  SimRadio& moved = n.add(21, 1);  // the demo project keeps it as radio 11
  group(moved);
  moved.drift = {6, 0, 2};
  moved.alias = 11;
  preset(moved, 12, "0");
  preset(moved, 10, "-77");
  preset(moved, 16, "13.2");
  preset(moved, 17, "26");

  for (auto& r : n.radios_) {
    // The same steps as AT&W and AT&R, in this order so that the presets are stored before the
    // radio restarts.
    r->save();
    r->reset();
  }
  n.localSlot_ = 0;
  return n;
}

// Stops at the first problem and returns no network at all, so a caller never sees one that is
// half read. The checks run from [Local] through each radio section to the rules on the whole
// network.
std::optional<Network> Network::load(const std::filesystem::path& file, std::string* error) {
  // Returns the empty result itself, so that each check can report and leave in one statement.
  // error may be null.
  auto fail = [&](const std::string& why) -> std::optional<Network> {
    if (error) *error = file.string() + ": " + why;
    return std::nullopt;
  };
  if (!std::filesystem::is_regular_file(file)) return fail("no such file");
  IniFile ini(file);
  Network n;
  auto localId = toInt(stripComment(ini.readString("Local", "id", "0")));
  if (!localId) return fail("[Local] id is not a number");
  // Whether this slot exists can be told only after the radio sections are read; see the last
  // check.
  n.localSlot_ = *localId;
  const std::string groups = lower(stripComment(ini.readString("Local", "groups", "no")));
  if (groups != "yes" && groups != "no") return fail("[Local] groups must be yes or no");
  n.groupsApart = groups == "yes";

  for (const std::string& section : ini.readSections()) {
    // Lowered for the comparisons only; lookups and messages keep the spelling of the file.
    std::string name = lower(section);
    if (name == "local") continue;
    if (name.rfind("radio ", 0) != 0) return fail("unknown section [" + section + "]");
    // What follows "radio " must be a plain number. "[Radio 3]" and "[Radio 03]" both mean slot 3,
    // and the one read later replaces the other.
    auto slot = toInt(name.substr(6));
    if (!slot || *slot < 0 || *slot > 254) return fail("bad radio ID in [" + section + "]");
    // Read ahead of the other keys because the radio is created with its type, and presets can be
    // made only on an existing radio.
    auto type = toInt(stripComment(ini.readString(section, "type", "1")));
    if (!type || !isValidType(*type)) return fail("[" + section + "] type must be 0, 1 or 2");
    SimRadio& r = n.add(*slot, *type);

    // Held back until the other keys are done, since keys may come in any order: with S20=4800 and
    // baud=9600, S20 wins even when it stands first.
    std::vector<std::pair<int, std::string>> sregs;
    for (const std::string& key : ini.readSectionKeys(section)) {
      std::string k = lower(key);
      std::string v = stripComment(ini.readString(section, key, ""));
      // Quotes the value as it was checked, with its comment already cut off.
      auto bad = [&]() { return fail("[" + section + "] " + key + "=" + v + " is not valid"); };
      if (k == "type") {
        continue;
      } else if (k == "baud") {
        // baud and stopbits are other names for registers 20 and 22, so they go through the same
        // check as S20 and S22.
        if (!r.preset(20, v)) return bad();
      } else if (k == "stopbits") {
        if (!r.preset(22, v)) return bad();
      } else if (k == "reachable") {
        // Values are compared as written: "Yes" is refused here, although groups in [Local] takes
        // it.
        if (v != "yes" && v != "no") return bad();
        r.reachable = v == "yes";
      } else if (k == "dropout") {
        auto d = parseDropout(v);
        if (!d) return bad();
        r.dropout = *d;
      } else if (k == "mismatch") {
        auto m = parseMismatch(v);
        if (!m) return bad();
        r.mismatch = *m;
      } else if (k == "fault") {
        auto f = parseFault(v);
        if (!f) return bad();
        r.fault = *f;
      } else if (k == "delay-ms" || k == "delay") {
        auto d = toInt(v);
        if (!d || *d < 0) return bad();
        r.delayMs = *d;
      } else if (k == "jitter") {
        auto j = parseJitter(v);
        if (!j) return bad();
        r.jitter = *j;
      } else if (k == "rssi-drift") {
        auto db = toInt(v);
        if (!db || *db < 0 || *db > 40) return bad();
        r.drift.rssiDb = *db;
      } else if (k == "sag") {
        auto rate = parseSag(v);
        if (!rate) return bad();
        r.drift.sagVoltsPerMin = *rate;
      } else if (k == "temp-drift") {
        auto degrees = toInt(v);
        if (!degrees || *degrees < 0 || *degrees > 20) return bad();
        r.drift.temperatureDegrees = *degrees;
      } else if (k == "alias") {
        auto id = toInt(v);
        if (!id || *id < 0 || *id > 254) return bad();
        r.alias = *id;
      } else if (k == "ident") {
        // Free text, taken without a check; a blank followed by ";" still ends it.
        r.setIdent(v);
      } else if (k.size() > 1 && k[0] == 's' && toInt(k.substr(1))) {
        // Reached only after the named keys that start with "s", such as sag and stopbits. "S10"
        // gives 10, while "sx" falls through to the unknown key message.
        sregs.emplace_back(*toInt(k.substr(1)), v);
      } else {
        return fail("[" + section + "] unknown key " + key);
      }
    }
    // Registers given one by one override the shorthands above.
    for (const auto& [reg, v] : sregs) {
      if (!r.preset(reg, v)) {
        return fail("[" + section + "] S" + std::to_string(reg) + "=" + v + " is not valid");
      }
    }
    r.save();
    r.reset();
  }
  if (n.radios_.empty()) return fail("no [Radio n] section");
  if (!n.local()) return fail("[Local] id " + std::to_string(n.localSlot_) + " names no radio");
  return n;
}

// Radios come in slot order with a blank line between them. Lines end in CR LF on every platform.
std::string Network::dumpText() const {
  std::string out;
  for (const auto& r : radios_) {
    if (!out.empty()) out += "\r\n";
    out += "[Radio " + std::to_string(r->slot()) + "]\r\n";
    for (const auto& [reg, value] : r->values()) {
      out += "S" + std::to_string(reg) + "=" + value + "\r\n";
    }
  }
  return out;
}

// Writes a file beside the target and renames it over the target, so a reader finds either the old
// dump or the whole new one. False when the writing or the renaming fails; the old dump then stays
// in place.
bool Network::writeDump(const std::filesystem::path& file) const {
  std::filesystem::path temp = file;
  temp += ".tmp";
  {
    // The inner block closes the stream before the rename. Binary mode keeps the CR LF of the text
    // as it is.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << dumpText();
    // Pushes buffered text out now, so that an error such as a full disk shows in the check below.
    out.flush();
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  return !ec;
}

}  // namespace z70::radiosim
