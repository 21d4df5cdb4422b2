#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "link/NetworkPlan.h"
#include "platform/FileLock.h"

namespace z70 {

// Where one radio stands in a network change (and, separately, in its rollback).
enum class TchangeState {
  None,      // not part of this pass (a rollback's radio that was never changed)
  Planned,   // nothing sent yet
  Written,   // the new values are written, not stored: a restart would drop them
  Verified,  // read back and equal to what was written
  Applied,   // stored (AT&W) and restarted (AT&R): the radio runs with them
  Failed,    // it refused, did not answer or read back otherwise; see the note
};
const char* stateName(TchangeState state);
std::optional<TchangeState> stateFromName(const std::string& name);

// What the journal says about one radio.
struct TjournalRadio {
  int32_t radioId = 0;
  TchangeState state = TchangeState::Planned;
  // The rollback of this radio; None until a rollback takes it up.
  TchangeState back = TchangeState::None;
  // Changed only so that the rollback could reach the radios behind it.
  bool bridge = false;
  // The repeater or master it hung under at the last poll before the change.
  std::optional<int32_t> parent;
  // Per parameter number, the text before the change (as read from the radio) and after.
  std::map<int32_t, std::string> oldValues;
  std::map<int32_t, std::string> newValues;
  std::string note;  // why it failed, for the user
  bool operator==(const TjournalRadio&) const = default;
};

enum class TchangePhase {
  Change,      // changing, or interrupted while changing
  Complete,    // every radio of the order was changed and the final poll ran
  Rollback,    // returning the changed radios, or interrupted while doing it
  RolledBack,  // every changed radio was returned
};
const char* phaseName(TchangePhase phase);

// The journal of a network change, kept beside the project as "<project>.change.json": the
// plan, the values to set and every radio's old and new values and state. It is written whole
// after every step, so a cut at any moment leaves the truth on disk, and read back for resume
// and rollback. A plain value; any thread.
struct TchangeJournal {
  std::string project;                    // the project file's name
  int32_t masterId = 0;                   // the local master, changed last
  std::map<int32_t, std::string> values;  // parameter number -> new text (what --set gave)
  TnetworkPlan plan;
  TchangePhase phase = TchangePhase::Change;
  std::vector<TjournalRadio> radios;  // in the plan's order
  // The poll after the change: which radios answered under the new settings.
  std::map<int32_t, bool> finalPoll;

  TjournalRadio* radio(int32_t radioId);
  const TjournalRadio* radio(int32_t radioId) const;
  // A new journal for a plan: every radio of the order Planned, with its parent from radios.
  static TchangeJournal start(std::string project, int32_t masterId,
                              std::map<int32_t, std::string> values, TnetworkPlan plan,
                              const std::vector<TplanRadio>& radios);
  bool operator==(const TchangeJournal&) const = default;
};

// "<project>.change.json" beside the project file.
std::string journalPathFor(const std::string& projectFile);

std::string journalText(const TchangeJournal& journal);
// Nullopt with the reason in *problem when the text is no journal.
std::optional<TchangeJournal> parseJournal(const std::string& text, std::string* problem);

// Writes the journal through a temporary file beside it, flushed to disk before it replaces
// the old one: a cut leaves the old journal or the new, never part of one. Empty on success,
// else why not.
std::string saveJournal(const TchangeJournal& journal, const std::string& path);
// Nullopt with the reason in *problem when the file cannot be read or is no journal; a
// missing file says so in *problem and sets *missing.
std::optional<TchangeJournal> loadJournal(const std::string& path, std::string* problem,
                                          bool* missing = nullptr);

// The right to change or roll back the network of one project, held by one process at a time
// (the program or z70cli) from before it reads the journal until it is done: an OS lock on
// "<journal>.lock" beside the journal, which the kernel drops when its process dies, so a
// power cut or a kill leaves nothing that blocks the next run. A move-only value.
class TchangeLock {
 public:
  TchangeLock() = default;
  // Tries once, without waiting.
  static TchangeLock take(const std::string& journalPath);

  bool held() const { return lock_.held(); }
  // Not held because another process holds it (rather than a file that cannot be written).
  bool busy() const;
  // Why it is not held, for the user; names the holding process when its file tells.
  const std::string& problem() const { return problem_; }
  const std::string& journalPath() const { return journalPath_; }

 private:
  std::string journalPath_;
  FileLock lock_;
  std::string problem_;
};
// The values each radio runs with after the journal's pass, for the project to keep: per radio
// ID the new values of every radio applied (back: the old values of every radio returned).
std::map<int32_t, std::map<int32_t, std::string>> valuesRunNow(const TchangeJournal& journal,
                                                               bool back);

}  // namespace z70
