#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/BrandProfile.h"
#include "app/PublishThread.h"
#include "link/PollRecord.h"
#include "platform/SettingsStore.h"
#include "platform/UiDispatcher.h"
#include "publish/MonitorPublishing.h"

namespace z70 {

class TradioList;
class TpublishDialog;
class TPort;
class Dialogs;

// The options kept in the settings (a key of their own below the brand's): the broker, topic
// prefix, credentials and CA files, the metrics address; never a password.
TpublishOptions loadPublishOptions(const SettingsKey& key);
bool savePublishOptions(SettingsKey& key, const TpublishOptions& options);

// The program's publishing of its monitoring runs: "&Publish..." edits the kept options; a run
// of "&Monitor" publishes as they say, on the publishing thread (started with the run, fed each
// poll, stopped at its end). The status bar says "Publishing" while a run publishes; the first
// broker fault of a run shows in a box, as the link's repeating faults do, later ones only in the
// status bar; a part that cannot start (the metrics port in use) is told in a box and the run
// goes on without it. UI thread only.
class TmonitorPublish : public TpublishReceiver {
 public:
  // What publishing uses of the main window: the COM port window whose status line says
  // "Publishing", and the settings its options are kept in.
  struct Window {
    Dialogs& dialogs;
    SettingsStore& settings;
    const TbrandProfile& brand;
    TPort* const& comPort;
  };

  TmonitorPublish(const Window& window, TradioList& list);
  ~TmonitorPublish() override;
  TmonitorPublish(const TmonitorPublish&) = delete;
  TmonitorPublish& operator=(const TmonitorPublish&) = delete;

  // The dialog and the UI thread's dispatcher (the program makes them; until then a run
  // publishes nothing and "&Publish..." does nothing).
  void setParts(TpublishDialog* dialog, UiDispatcher* ui);

  // A run starts: publishes as the kept options say (nothing when they ask for nothing).
  void startRun();
  void pollEnded(const TpollRecord& poll);
  void endRun();

  // "&Publish...": the dialog with the kept options; OK keeps the new ones (for the next run).
  void publishClick();

  // What the status bar says of the run: "Publishing", or "Broker away" after a broker fault
  // until it is reached again; empty when the run publishes nothing.
  std::string statusText() const;
  bool publishing() const { return publishing_; }

  // The kept options (the defaults when none are kept).
  TpublishOptions options() const;

  // Heard from the publishing thread, on the UI thread (what the user is shown).
  void publishRefused(uint64_t run, const std::string& text, bool restGoesOn) override;
  void publishNews(uint64_t run, std::vector<TpublishNote> notes, bool brokerAway) override;
  uint64_t run() const { return run_; }

 private:
  // The open project's file name without its extension ("" when none is open).
  std::string projectName() const;
  void showStatus();

  Window w_;
  TradioList& list_;
  TpublishDialog* dialog_ = nullptr;
  UiDispatcher* ui_ = nullptr;
  std::unique_ptr<TpublishThread> thread_;
  uint64_t run_ = 0;
  bool publishing_ = false;  // the current run publishes
  bool brokerAway_ = false;
  bool faultBoxShown_ = false;  // this run's
};

}  // namespace z70
