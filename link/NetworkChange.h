#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "link/ChangeJournal.h"
#include "radio/RadioSettings.h"

namespace z70 {

// What a network change needs of the radios, each call one whole transfer through the local
// master, over when it returns. The command line pumps its link inside each call; a window
// runs the change on a worker thread whose calls hand the transfers to the link.
class TchangeRadios {
 public:
  virtual ~TchangeRadios() = default;
  // The radio's settings as it reports them; nullopt when it did not answer.
  virtual std::optional<TradioSettings> read(int32_t radioId) = 0;
  // Writes every setting of the snapshot without storing it: in effect until it restarts.
  virtual bool write(int32_t radioId, const TradioSettings& snapshot) = 0;
  // Stores what was written (AT&W) and restarts the radio with it (AT&R).
  virtual bool store(int32_t radioId) = 0;
  // Restarts the radio without storing: values written since its last store are dropped.
  virtual bool discard(int32_t radioId) = 0;
  // One poll of each radio; per radio ID whether it answered.
  virtual std::map<int32_t, bool> poll(const std::vector<int32_t>& radioIds) = 0;
  // Why nothing could reach the radios when the link itself failed (the serial port went
  // away, say), for the user; empty while the link works. A radio's silence is not blamed on
  // the radio then.
  virtual std::string linkFault() { return {}; }
};

// Told of every step as the journal records it, and asked between steps whether to stop.
class TchangeProgress {
 public:
  virtual ~TchangeProgress() = default;
  // The journal after a radio's state changed (already on disk).
  virtual void stepped(const TchangeJournal& journal, int32_t radioId) = 0;
  // The final poll starts.
  virtual void polling() {}
  // Checked before each radio: true stops the change there, resumable.
  virtual bool cancelRequested() { return false; }
};

enum class TchangeEnd {
  Done,           // the pass ran to its end (see the journal for radios silent afterwards)
  NothingToDo,    // the journal's pass was over already
  Failed,         // a radio failed; the journal says which, resume or roll back
  Cancelled,      // stopped between two radios; resumable
  JournalFailed,  // the journal could not be written: nothing more was sent
  Busy,           // another process is changing this project's network: nothing was sent
};

struct TchangeResult {
  TchangeEnd end = TchangeEnd::Done;
  std::string message;  // for the user
};

// Texts of the notes the journal keeps about a radio.
namespace changetext {
inline constexpr const char* kNoAnswer = "did not answer";
inline constexpr const char* kMayHoldNew = "did not answer; it may already run with the new values";
inline constexpr const char* kRefused = "refused the write";
inline constexpr const char* kNotStored = "did not confirm the store and restart";
inline constexpr const char* kTakenAsApplied =
    "silent after its store and restart: taken to run with the new values";
inline constexpr const char* kDiscarded = "restarted without storing: back to its stored values";
std::string readBack(int32_t parmNo, const std::string& wanted, const std::string& read);
}  // namespace changetext

// Changes the shared settings of a network radio by radio in the journal's order, the master
// last, and returns them on request. For each radio: read it, write its settings with the new
// values as one snapshot, read the changed values back, and only then store and restart it.
// The journal is written after every step; a failure stops the pass (resume or roll back).
//
// A rollback cannot reach a changed radio through radios that still run with the old values,
// so it first changes, as bridges, the repeaters on the changed radios' paths and the master;
// then it returns every changed radio in the same order as a change (farthest first, the
// master last), so that none is cut off before it is returned.
//
// One thread (the caller's); values in, the journal out.
class TnetworkChange {
 public:
  TnetworkChange(TchangeRadios& radios, TchangeProgress& progress, std::string journalPath);

  // Runs or resumes the change of the journal to its end and the final poll, holding the
  // journal's lock (TchangeLock) meanwhile; Busy while another process holds it.
  TchangeResult change(TchangeJournal& journal);
  // Starts or resumes returning the changed radios to their old values, under the lock too.
  TchangeResult rollback(TchangeJournal& journal);
  // The same under a lock the caller took before it read the journal or planned, so that no
  // other process starts in between.
  TchangeResult change(TchangeJournal& journal, const TchangeLock& held);
  TchangeResult rollback(TchangeJournal& journal, const TchangeLock& held);

 private:
  enum class Tpass { Forward, Back };
  // One radio through write, verify, store; false when it failed (noted in the journal).
  bool move(TchangeJournal& journal, TjournalRadio& radio, Tpass pass);
  bool save(const TchangeJournal& journal, int32_t radioId);
  // The end of a pass that stopped at this radio: the journal's problem, else the link's
  // fault before what the radio did.
  TchangeResult stoppedAt(const TjournalRadio& radio);
  void finalPoll(TchangeJournal& journal);
  // Why nothing may be sent under this lock; nullopt when it is this journal's and held.
  std::optional<TchangeResult> refusedBy(const TchangeLock& held) const;

  TchangeRadios& radios_;
  TchangeProgress& progress_;
  std::string journalPath_;
  std::string journalProblem_;
};

}  // namespace z70
