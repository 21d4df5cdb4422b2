#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/IniFile.h"
#include "project/ProjectNames.h"
#include "radio/ParmTable.h"
#include "radio/RadioSettings.h"

namespace z70 {

// A radio's settings between the project file's key texts and a TradioSettings: each
// parameter's key text and the settings' text it stands for, both ways, and a radio's section
// read into a TradioSettings and written from one, key for key as the file has always held
// them. The command line's records name values by the same keys and texts. Rules only; any
// thread.

// ---- One parameter
// The key text of a row for the settings' value: a selector's text of the position its code
// names (projectOther for none), the flush time in whole seconds, the master ID as typed
// (parameter 12, see bindMasterID), other texts as held.
std::string keyText(const TparmRow& row, const TradioSettings& settings);
// A key's text into the settings, read as the panel would show it: a selector's text that
// names no position stands for projectOtherPosition, an integer key that holds no number for
// its default, a list's blanks go. The master ID goes to parameter 12; call bindMasterID once
// the roaming code is in.
void setKeyText(const TparmRow& row, TradioSettings& settings, const std::string& text);
// Parameter 8 as a write sends it: the master ID typed (12) when the radio may not roam, else 0.
void bindMasterID(TradioSettings& settings);

// A blocked frequency: MHz with one decimal ("902.7", empty for an unused slot), the one form
// the project file keeps, and the 100 kHz units a radio holds ("9027", "0"). A text that is no
// frequency of the band stays as it is (for the checks to name it), never an unused slot.
std::string blockedKeyText(const std::string& units);
std::string blockedUnitsText(const std::string& mhz);

// ---- I/O expansion keys (a type 0 radio)
struct TioKey {
  std::string_view key;
  std::int32_t parmNo;
  // A selector's texts by position (the last stands for any other text); empty: a text key.
  std::span<const std::string_view> texts;
  std::string_view readDefault;
};
// In the order they are read and written.
std::span<const TioKey> ioKeys();
std::string ioKeyText(const TioKey& key, const TradioSettings& settings);
void setIoKeyText(const TioKey& key, TradioSettings& settings, const std::string& text);

// ---- A radio's section
// What a radio's section holds: its name besides the settings.
struct TstoredRadio {
  TradioSettings settings;  // the section's parameters and the radio type
  std::string name;
};

// The section as read (absent keys read as their defaults); radioID names the radio whose
// section it is (an absent "Radio ID" reads as it). A model name other than the first two
// types' reads as type 0 with its I/O expansion keys.
TstoredRadio readRadio(const IniSectionValues& section, std::int32_t radioID,
                       const TprojectNames& names);
// The section's keys in file order into a batch: ID, name, radio parameters, the model with
// the I/O expansion keys for type 0 (other types lose "Emulation Mode"), the serial keys.
// A radio type the brand names no model for writes no model and no I/O keys.
void writeRadio(const std::string& section, const TradioSettings& settings, const std::string& name,
                const TprojectNames& names, IniBatch& batch);

// The parameters of a radio's section, in file order (the radio ID first).
std::span<const std::int32_t> radioSectionParms();
// The group keys of "Project", in file order.
std::span<const std::int32_t> groupParms();

}  // namespace z70
