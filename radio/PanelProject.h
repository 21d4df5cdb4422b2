#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "radio/ParmNumbers.h"
#include "radio/PollArray.h"
#include "radio/RadioSettings.h"

namespace z70 {

// What the parameter panel needs from the current project (the untitled one included): the
// project keys of incoming values, the radio slots, the current radio, its list row and tree
// entry. The project code implements it. Without one, the panel behaves as with the untitled
// project holding no radios: no current radio, no list rows, no stored blocked frequencies.
class TpanelProject {
 public:
  virtual ~TpanelProject() = default;

  // ---- Incoming register values in cfgProject and cfgDiscovery
  // A value of the radio parmRadioID whose row has a project rule: writes its project keys
  // (radio mode with the list and tree images and lastMasterID; master ID with the "Roaming"
  // key test and placeUnderMaster; the monitoring list columns of 10, 16, 17; the model key of
  // 100). Returns whether the panel shows that radio, i.e. a current radio exists whose ID is
  // parmRadioID.
  virtual bool storeValue(int32_t parmNo, int32_t value, const std::string& text) = 0;
  // A radio ID reply 0 to 254: sets parmRadioID and parmSection, finds, names or creates the
  // radio's entry. detectedType is the type of the identification that preceded it.
  virtual void discoverRadioName(int32_t radioID, const std::string& text,
                                 int32_t detectedType) = 0;
  // A radio ID reply that is not a number 0 to 254. The values that follow, up to the next
  // radio ID, belong to no radio and must not be filed under the previous one.
  virtual void rejectRadioID(const std::string& text) = 0;

  // ---- The current radio
  virtual std::optional<TpollEntry> currentRadio() const = 0;  // its ID and type
  virtual bool listShowsRadioID(int32_t radioID) const = 0;
  // Moves the current radio to the ID in the Radio ID field (a read reported that ID).
  virtual void renumberRadio() = 0;
  // The user typed a new ID and asked to set the radio with it: the current radio moves to the
  // ID in the field with its section, saved from the panel in one write, as "Save Radio" does.
  // False when refused (the reason is shown); nothing has changed then.
  virtual bool saveRenumberedRadio() = 0;
  virtual void setCurrentRadioName(const std::string& name) = 0;
  virtual void setCurrentRadioType(int32_t type) = 0;
  // Radio mode changed outside cfgLocal: list row image and tree state image := position + 3.
  virtual void showRadioMode(int32_t position) = 0;
  // The current radio's tree entry, if any, gets this image; the tree is redrawn.
  virtual void setTreeImage(int32_t image) = 0;

  // ---- Commands
  // A write of radioID starts: the current radio becomes radios[radioID] (state images 11) and,
  // when that radio exists, the panel is loaded from its project section.
  virtual void selectRadioForWrite(int32_t radioID) = 0;
  virtual TpollArray getPollArray() const = 0;
  // Why the values the project keeps for radioID cannot be sent (a hand-edited file may hold a
  // value a typed one would not pass); empty when they can, or when the project does not hold
  // that radio.
  virtual std::vector<std::string> storedValueProblems(int32_t radioID) const {
    (void)radioID;
    return {};
  }
  // What the project's section of radioID holds (its parameters and type), read from the file;
  // nothing when the project does not hold that radio. A write of a project radio sends these.
  virtual std::optional<TradioSettings> storedSettings(int32_t radioID) const {
    (void)radioID;
    return std::nullopt;
  }
  // The "Project" keys "s30" to "s41" (empty when missing).
  virtual std::array<std::string, blockedFrequencyCount> readBlockedValues() const = 0;
};

}  // namespace z70
