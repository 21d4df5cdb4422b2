/*
 * Keeps a project file, the radios in their slots and the group fields of an optional window in
 * step. Replies from radios gather in pending_ through storeReply; settled(), which readers go
 * through, and write(), which applies the other batches, both push them into the file first, so
 * changes land in the order they happened. A radio sits in radios_ at the index of its ID, and the
 * slots change only after the file has accepted the matching write. close() or abandon() ends the
 * project, after which close() does nothing more.
 */
#include "project/Project.h"

#include "project/ProjectKeys.h"
#include "project/RadioValues.h"
#include "radio/BlockedFrequencies.h"
#include "radio/FieldNumber.h"

namespace z70 {

namespace {

// Section names match regardless of ASCII letter case.
std::string folded(std::string s) {
  // Only A to Z change, so the bytes of other letters in UTF-8 text pass through untouched and the
  // result does not depend on the locale.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The index counts from 0: index 0 gives "s30" and index 11 gives "s41".
std::string blockedKey(std::int32_t index) {
  return "s" + std::to_string(pnBlockedFirst + index);
}

// The group fields filled as the program's input, not the user's.
class FillingForm {
 public:
  // The destructor clears the flag even when filling ends with an exception. It sets false instead
  // of restoring the earlier value, so two of these must not be nested on one window.
  explicit FillingForm(TprojectWindow& w) : w_(w) { w_.setFillingForm(true); }
  ~FillingForm() { w_.setFillingForm(false); }
  FillingForm(const FillingForm&) = delete;
  FillingForm& operator=(const FillingForm&) = delete;

 private:
  TprojectWindow& w_;
};

}  // namespace

Tproject::Tproject(TprojectWindow& window, TprojectNames names, std::filesystem::path file)
    : Tproject(window, std::move(names), IniFile(std::move(file))) {}

Tproject::Tproject(TprojectWindow& window, TprojectNames names, IniFile file)
    : window_(&window), names_(std::move(names)), file_(std::move(file)) {
  TparmPanel& panel = window.radioParms().c;
  {
    // The inner block ends the filling flag and the read scope as soon as the last group field is
    // shown. A key missing from the file shows the row's readDefault, while a project without a
    // file shows untitledText.
    FillingForm filling(window);
    const IniReadScope groupKeys(file_);
    for (std::int32_t parmNo : groupParms()) {
      const TparmRow& row = projectRow(parmNo);
      showProjectText(row, panel,
                      hasFile() ? file_.readString(kProjectSection, row.projectKey, row.readDefault)
                                : std::string(row.untitledText));
    }
  }
  // close() writes the window's blocked frequencies only when this flag is set, so values that did
  // not come from this project stay out of its file.
  window.radioParms().blockedLoaded = false;
  window.setCaption(hasFile() ? names_.productLabel + ": " + fileName().string()
                              : names_.productLabel);
}

Tproject::Tproject(TprojectNames names, std::filesystem::path file)
    : Tproject(std::move(names), IniFile(std::move(file))) {}

Tproject::Tproject(TprojectNames names, IniFile file)
    : names_(std::move(names)), file_(std::move(file)) {}

Tproject::~Tproject() {
  // A destructor cannot pass the result on; a caller that wants to show a failure has to call
  // close() itself beforehand.
  close();
  // The radios were given this project when they were created, so they are destroyed here, while
  // all its members still exist.
  for (auto& r : radios_) r.reset();
}

// The batch is not kept when either step fails, unlike the replies in pending_, so a caller that
// wants to try again has to build it anew.
TprojectResult Tproject::write(const IniBatch& batch) {
  if (!hasFile()) return TprojectResult::failure("No project file is open.");
  // Replies kept back come first: what the user does afterwards must win over them.
  if (TprojectResult kept = flushReplies(); !kept) return kept;
  IniResult r = file_.apply(batch);
  if (r) return {};
  return TprojectResult::failure("Cannot write the project file " + fileName().string() + ": " +
                                 r.reason);
}

bool Tproject::productMatches() const {
  return hasFile() &&
         settled().readString(kProgramSection, kProductKey, kNoProductName) == names_.productLabel;
}

TprojectResult Tproject::writeProgramInfo() {
  IniBatch b;
  b.writeString(kProgramSection, kProductKey, names_.productLabel);
  b.writeString(kProgramSection, kVersionKey, names_.versionText);
  return write(b);
}

TconfigMode Tproject::configMode() const {
  return window_ ? window_->configMode() : cfgProject;
}

void Tproject::addGroupParms(IniBatch& batch) const {
  // Without a window the group keys are written with the radio they came with.
  if (!window_) return;
  const TparmPanel& panel = window_->radioParms().c;
  for (std::int32_t parmNo : groupParms()) {
    const TparmRow& row = projectRow(parmNo);
    batch.writeString(kProjectSection, row.projectKey, projectText(row, panel));
  }
}

TprojectResult Tproject::saveGroupParms() {
  IniBatch b;
  addGroupParms(b);
  return write(b);
}

TprojectResult Tproject::close() {
  // abandon() sets the same flag, so replies still kept back at that point are not written by the
  // destructor either.
  if (closed_ || !hasFile()) return {};
  if (TprojectResult kept = flushReplies(); !kept) return kept;
  // A failed flush returns before this line and leaves the project open for another close(). From
  // here on the close counts as done, whatever the last write returns.
  closed_ = true;
  // Without a window every value was written with its radio.
  if (!window_) return {};
  IniBatch b;
  addGroupParms(b);
  const TradioParms& parms = window_->radioParms();
  if (parms.blockedLoaded && window_->configMode() != cfgLocal) {
    for (std::int32_t i = 0; i < blockedFrequencyCount; ++i)
      b.writeString(kProjectSection, blockedKey(i), parms.blockedValues[static_cast<size_t>(i)]);
  }
  return write(b);
}

std::array<std::string, blockedFrequencyCount> Tproject::readBlockedValues() const {
  std::array<std::string, blockedFrequencyCount> values{};
  // The first settled() writes the replies kept back; the later calls find pending_ empty and go
  // straight to the file, unless that write failed, in which case each call tries it again.
  for (std::int32_t i = 0; i < blockedFrequencyCount; ++i)
    values[static_cast<size_t>(i)] = settled().readString(kProjectSection, blockedKey(i), "");
  return values;
}

std::vector<std::string> Tproject::groupRangeProblems() const {
  std::vector<std::string> out;
  for (std::int32_t parmNo : groupParms()) {
    const TparmRow& row = projectRow(parmNo);
    if (auto p = rangeProblem(
            row, settled().readString(kProjectSection, row.projectKey, row.readDefault)))
      out.push_back(*p);
  }
  return out;
}

std::vector<std::string> Tproject::blockedValueProblems() const {
  std::vector<std::string> out;
  const auto values = readBlockedValues();
  for (std::int32_t i = 0; i < blockedFrequencyCount; ++i)
    if (auto p = blockedFrequencyProblem(blockedKey(i), values[static_cast<size_t>(i)]))
      out.push_back(*p);
  return out;
}

std::vector<std::string> Tproject::radioRangeProblems(std::int32_t radioID) const {
  std::vector<std::string> out;
  const std::string section = radioSection(radioID);
  for (std::int32_t parmNo : {pnRadioID, pnMasterID, pnRetries}) {
    const TparmRow& row = projectRow(parmNo);
    // A section without the Radio ID key is judged by the ID in its own name: for radio 7 the text
    // checked is "7", not the row's default.
    const std::string def =
        parmNo == pnRadioID ? std::to_string(radioID) : std::string(row.readDefault);
    if (auto p = rangeProblem(row, settled().readString(section, row.projectKey, def)))
      out.push_back(*p);
  }
  return out;
}

TstoredRadio Tproject::storedRadio(std::int32_t radioID) const {
  return readRadio(settled().readSectionValues(radioSection(radioID)), radioID, names_);
}

// Starts from the radio's own section and lays the project-wide values over it, so for a parameter
// found in both places the project's value wins.
TradioSettings Tproject::radioSettings(std::int32_t radioID) const {
  TradioSettings settings = storedRadio(radioID).settings;
  for (std::int32_t parmNo : groupParms()) {
    const TparmRow& row = projectRow(parmNo);
    setKeyText(row, settings,
               hasFile() ? settled().readString(kProjectSection, row.projectKey, row.readDefault)
                         : std::string(row.untitledText));
  }
  const auto blocked = readBlockedValues();
  // The file holds the frequencies in the form the user sees, the settings in the radio's units;
  // writeRadioSettings converts the other way with blockedKeyText.
  for (std::int32_t i = 0; i < blockedFrequencyCount; ++i)
    settings.set(pnBlockedFirst + i, blockedUnitsText(blocked[static_cast<size_t>(i)]));
  return settings;
}

TprojectResult Tproject::writeRadioSettings(std::int32_t radioID, const TradioSettings& settings) {
  if (radioID < 0 || radioID >= kRadioSlots)
    return TprojectResult::failure("No radio can have the ID " + std::to_string(radioID) + ".");
  const Tradio* held = radio(radioID);
  IniBatch b;
  const std::string section = radioSection(radioID);
  writeRadio(section, settings, held ? held->radioName : std::string(kNoRadioName), names_, b);
  for (std::int32_t parmNo : groupParms()) {
    const TparmRow& row = projectRow(parmNo);
    // A parameter the settings do not hold is left out of the batch, so its key in the file keeps
    // the value it had.
    if (settings.text(row.parmNo))
      b.writeString(kProjectSection, row.projectKey, keyText(row, settings));
  }
  for (std::int32_t i = 0; i < blockedFrequencyCount; ++i)
    if (const auto units = settings.text(pnBlockedFirst + i))
      b.writeString(kProjectSection, blockedKey(i), blockedKeyText(*units));
  if (TprojectResult r = write(b); !r) return r;
  // The slots are touched only after the write succeeded. A radio that already exists is refreshed
  // in place and stays the same object, so references to it remain valid.
  if (held)
    radios_[static_cast<size_t>(radioID)]->getParms();
  else
    addRadio(radioID);
  return {};
}

Tradio* Tproject::radio(std::int32_t radioID) const {
  if (radioID < 0 || radioID >= kRadioSlots) return nullptr;
  return radios_[static_cast<size_t>(radioID)].get();
}

bool Tproject::radioSectionExists(std::int32_t radioID) const {
  return settled().sectionExists(radioSection(radioID));
}

Tradio& Tproject::addRadio(std::int32_t radioID) {
  // A negative ID becomes a huge index in the cast, so at() throws std::out_of_range for it as it
  // does for 255, where radio() would return null.
  auto& slot = radios_.at(static_cast<size_t>(radioID));
  // The slot is filled only when the constructor has finished, so until then radio(radioID) does
  // not return the new radio. A radio already in the slot would be destroyed here, leaving
  // references to it dangling.
  slot = std::make_unique<Tradio>(*this, radioID);
  return *slot;
}

void Tproject::removeRadio(std::int32_t radioID) {
  if (radioID >= 0 && radioID < kRadioSlots) radios_[static_cast<size_t>(radioID)].reset();
}

TprojectResult Tproject::deleteRadio(std::int32_t radioID) {
  IniBatch b;
  b.eraseSection(radioSection(radioID));
  // write() flushes the replies kept back before it applies the erase. In the other order, a late
  // flush would bring the deleted section back.
  TprojectResult r = write(b);
  if (r) removeRadio(radioID);
  return r;
}

TpollArray Tproject::getPollArray() {
  // Rebuilt from the slots on each call, so added or removed radios and a type changed by
  // storeReply show up in the next array.
  pollArray_.clear();
  for (const auto& r : radios_)
    if (r) pollArray_.push_back(TpollEntry{r->radioID, r->radioType});
  return pollArray_;
}

TprojectResult Tproject::checkMove(const Tradio& radio, std::int32_t& newID) const {
  const TparmRow& idRow = projectRow(pnRadioID);
  // Without a window a radio keeps its slot.
  const std::string text =
      window_ ? window_->radioParms().c.radioID.text() : std::to_string(radio.radioID);
  const auto id = fieldInteger(text);
  if (!id || *id < idRow.min || *id > idRow.max)
    return TprojectResult::failure("The Radio ID \"" + text + "\" is not a number from " +
                                   std::to_string(idRow.min) + " to " + std::to_string(idRow.max) +
                                   ".");
  const Tradio* holder = this->radio(*id);
  // Finding the radio itself is no conflict. With radio 5 being saved, "5" in the field passes,
  // "7" passes if slot 7 is empty, and "7" is refused if another radio sits there. newID is set
  // only on success.
  if (holder && holder != &radio)
    return TprojectResult::failure("Radio ID " + std::to_string(*id) +
                                   " is already used by the radio \"" + holder->radioName +
                                   "\". Choose another Radio ID.");
  newID = *id;
  return {};
}

// Expects an ID that checkMove has accepted, because a radio already in the new slot would be
// destroyed by the assignment. Only the owning pointer moves, so the reference to the radio stays
// valid. Going from 5 to 7, slot 7 takes the pointer, slot 5 becomes null, and radioID and savedID
// both end as 7.
void Tproject::moveRadio(Tradio& radio, std::int32_t newID) {
  const std::int32_t oldID = radio.radioID;
  if (newID != oldID) {
    radios_[static_cast<size_t>(newID)] = std::move(radios_[static_cast<size_t>(oldID)]);
    radio.radioID = newID;
  }
  radio.savedID = newID;
}

TprojectResult Tproject::renumberRadio(Tradio& radio) {
  std::int32_t newID = radio.radioID;
  if (TprojectResult r = checkMove(radio, newID); !r) return r;
  if (newID != radio.radioID) {
    // Only the old section is erased; unlike saveRadio, this writes nothing under the new ID.
    IniBatch b;
    b.eraseSection(radioSection(radio.radioID));
    if (TprojectResult r = write(b); !r) return r;
  }
  moveRadio(radio, newID);
  return {};
}

TprojectResult Tproject::saveRadio(Tradio& radio) {
  std::int32_t newID = radio.radioID;
  if (TprojectResult r = checkMove(radio, newID); !r) return r;
  IniBatch b;
  // The file holds exactly the project's radios: the old ID's section goes with the move.
  if (newID != radio.radioID) b.eraseSection(radioSection(radio.radioID));
  // setParms can change isMaster while it fills the batch, before it is known whether the file
  // takes it. The old value is kept so that a failed write can put it back.
  const bool wasMaster = radio.isMaster;
  radio.setParms(b);
  TprojectResult r = write(b);
  if (!r) {
    radio.isMaster = wasMaster;
    return r;
  }
  // The slot follows the file, so after a failed write radioID still names the section that is in
  // the file.
  moveRadio(radio, newID);
  return {};
}

bool Tproject::radioNamed(std::int32_t radioID) const {
  return settled().readString(radioSection(radioID), kRadioNameKey, kNoRadioName) != kNoRadioName;
}

TprojectResult Tproject::nameUnnamedRadio(std::int32_t radioID) {
  if (radioNamed(radioID)) return {};
  IniBatch b;
  b.writeString(radioSection(radioID), projectRow(pnRadioID).projectKey, std::to_string(radioID));
  b.writeString(radioSection(radioID), kRadioNameKey, defaultRadioName(radioID));
  return write(b);
}

bool Tproject::bindsMaster(std::int32_t radioID, std::int32_t parmNo) const {
  // Parameter 8 is the bound master of a radio that may not roam; 12 the configured master of
  // a type 2 radio, which reports no roaming. The roaming reply may still be kept back.
  const TparmRow& roaming = projectRow(pnRoaming);
  const std::string section = radioSection(radioID);
  // Looks at the kept replies and then at file_ directly. Going through settled() would write the
  // file at each master ID reply and split up the single write per radio.
  const auto kept = pendingValues_.find(pendingKey(section, roaming.projectKey));
  const std::string held =
      kept != pendingValues_.end()
          ? kept->second
          : file_.readString(section, roaming.projectKey, parmNo == pnMasterID ? "No" : "Yes");
  // Entry 1 of the roaming texts marks a radio that may not roam. The default for a missing key
  // depends on the parameter asked about, so if that entry is "No", a section without the key
  // accepts either reply.
  if (parmNo == pnMasterID) return held == roaming.projectTexts[1];
  if (parmNo == pnAttachedMaster) return held != roaming.projectTexts[1];
  return false;
}

std::string Tproject::pendingKey(std::string_view section, std::string_view key) {
  // Both parts are folded so that spellings differing only in letter case share one entry. The
  // line break cannot occur inside an INI name and keeps pairs apart: "Radio1" with "0x" and
  // "Radio10" with "x" would otherwise give the same text.
  return folded(std::string(section)) + '\n' + folded(std::string(key));
}

void Tproject::put(const std::string& section, std::string_view key, std::string_view value) {
  // The three members change together: pending_ is what reaches the file, pendingValues_ lets
  // bindsMaster look a value up, and pendingSection_ tells storeReply when another radio begins.
  pending_.writeString(section, key, value);
  pendingValues_[pendingKey(section, key)] = std::string(value);
  pendingSection_ = folded(section);
}

TprojectResult Tproject::flushReplies() const {
  if (pending_.empty()) return {};
  IniResult r = file_.apply(pending_);
  if (!r)
    return TprojectResult::failure("Cannot write the project file " + fileName().string() + ": " +
                                   r.reason);
  // Cleared only once the file has taken the batch. An entry left in pendingValues_ would hide a
  // newer value in the file from bindsMaster.
  pending_ = IniBatch{};
  pendingValues_.clear();
  pendingSection_.clear();
  return {};
}

const IniFile& Tproject::settled() const {
  // A failure stays kept back and is reported by the next flushReplies.
  (void)flushReplies();
  return file_;
}

TprojectResult Tproject::storeReply(std::int32_t radioID, std::int32_t parmNo, std::int32_t value,
                                    const std::string& text) {
  // These cases count as success, so a caller cannot tell from the result whether the reply was
  // stored.
  if (text.empty() || !hasFile() || configMode() == cfgLocal) return {};
  const std::string section = radioSection(radioID);
  // Null when the project has no radio in that slot; the reply is still kept for the file, and
  // only the updates of the radio object are skipped.
  Tradio* r = radio(radioID);
  // One radio's replies at a time are kept back: the next radio's first reply writes them.
  if (!pendingSection_.empty() && pendingSection_ != folded(section)) {
    if (TprojectResult kept = flushReplies(); !kept) return kept;
  }
  // Checked after the flush, so even a reply that is not stored ends the batch of the radio before
  // it.
  if (!keptPerRadio(parmNo)) return {};
  // How each kept parameter is written.
  switch (parmNo) {
    case pnRadioMode: {
      const std::string mode = replyProjectText(projectRow(pnRadioMode), value, text);
      put(section, projectRow(pnRadioMode).projectKey, mode);
      // The radio object follows at once, while the file gets the mode with the next flush.
      if (r) r->isMaster = mode == projectRow(pnRadioMode).projectTexts[0];
      break;
    }
    case pnMasterID:
    case pnAttachedMaster:
      // Both parameters share the Master ID key, so without this check the reply that does not
      // name the bound master could overwrite the one that does.
      if (bindsMaster(radioID, parmNo)) put(section, projectRow(pnMasterID).projectKey, text);
      break;
    case pnRoaming:
    case pnRetries:
    case pnBaudRate:
    case pnDataBits:
    case pnStopBits:
    case pnParity:
    case pnHandShaking:
    case pnProtocol:
    case pnBufferMode: {
      const TparmRow& row = projectRow(parmNo);
      put(section, row.projectKey, replyProjectText(row, value, text));
      break;
    }
    case pnEmulationMode:
      put(section, names_.modelKey, names_.radioTypeNames[0]);
      // A value outside the table leaves the stored emulation mode as it was, but the model and
      // the radio's type still become type 0.
      if (value >= 0 && value < static_cast<std::int32_t>(kEmulationTexts.size()))
        put(section, kEmulationModeKey, kEmulationTexts[static_cast<size_t>(value)]);
      if (r) r->radioType = 0;
      break;
    case pnPlcAddress:
      put(section, kPlcAddressKey, text);
      break;
    case pnMainSerialPort:
      put(section, kMainSerialPortKey, text);
      break;
    case pnSleepMode:
      if (value >= 0 && value < static_cast<std::int32_t>(kSleepTexts.size()))
        put(section, kSleepModeKey, kSleepTexts[static_cast<size_t>(value)]);
      break;
    case pnStartTime:
      put(section, kStartTimeKey, text);
      break;
    case pnOnTimer:
      put(section, kRadioOnTimeKey, text);
      break;
    case pnOffTimer:
      put(section, kRadioOffTimeKey, text);
      break;
    default:
      return {};
  }
  return {};
}

std::unique_ptr<Tproject> openProjectFile(TprojectWindow& window, const TprojectNames& names,
                                          const std::filesystem::path& file) {
  IniFile ini(file);
  // Checked before the project is built, because its constructor fills the group fields and sets
  // the caption; a refused file leaves the window as it was.
  if (ini.readString(kProgramSection, kProductKey, kNoProductName) != names.productLabel)
    return nullptr;
  // The file read for the check is the project's: parsed once.
  auto project = std::make_unique<Tproject>(window, names, std::move(ini));
  // Every radio's section from one state of the file, with one look at the disk.
  const IniReadScope radios(project->file());
  for (std::int32_t id = 0; id < kRadioSlots; ++id)
    if (project->radioSectionExists(id)) project->addRadio(id);
  return project;
}

// Differs from the version with a window only in the constructor it calls, which fills no fields
// and sets no caption.
std::unique_ptr<Tproject> openProjectFile(const TprojectNames& names,
                                          const std::filesystem::path& file) {
  IniFile ini(file);
  if (ini.readString(kProgramSection, kProductKey, kNoProductName) != names.productLabel)
    return nullptr;
  auto project = std::make_unique<Tproject>(names, std::move(ini));
  const IniReadScope radios(project->file());
  for (std::int32_t id = 0; id < kRadioSlots; ++id)
    if (project->radioSectionExists(id)) project->addRadio(id);
  return project;
}

}  // namespace z70
