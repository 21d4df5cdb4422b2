#pragma once

#include <csignal>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliPort.h"
#include "project/RadioRecord.h"
#include "project/ProjectNames.h"
#include "publish/MonitorPublishing.h"

namespace z70 {

class Tproject;

// What every subcommand is given besides its own options.
struct TcliContext {
  std::ostream& out;    // data
  std::ostream& err;    // messages
  TprojectNames names;  // the brand's names in project files
};

struct TradioTarget {
  TportChoice port;
  std::optional<std::int32_t> remoteId;
};

// The subcommands of z70cli, each returning the exit status (cli/ExitCodes.h). Data goes to
// out, every message to err. The main thread runs them; it is the UI thread of the link.
namespace cli {

// The project file at file, opened; nullptr after saying on ctx.err why not (missing, or no
// project of this brand). Shared by the subcommands that need an existing project.
std::unique_ptr<Tproject> openExistingProject(TcliContext& ctx, const std::string& file);

int ports(TcliContext& ctx, bool json);
int get(TcliContext& ctx, const TradioTarget& target, TrecordFormat format);
// Either fromFile or assignments ("NAME=VALUE") is given.
int set(TcliContext& ctx, const TradioTarget& target, const std::string& fromFile,
        const std::vector<std::string>& assignments);
// Two files, or one file against the radio of target.
int diff(TcliContext& ctx, const std::string& file1, const std::string& file2,
         const TradioTarget& target, bool json);
int projectExport(TcliContext& ctx, const std::string& projectFile, std::int32_t radioId,
                  TrecordFormat format);
// radioId: the slot to write; none takes the record's "Radio ID".
int projectImport(TcliContext& ctx, const std::string& projectFile, const std::string& fromFile,
                  std::optional<std::int32_t> radioId);
// Searches the port's serial settings for the local radio (as "&Auto Configure" does) and
// prints those found. stop: set by a signal handler to cancel the search; may be null.
int autoconfig(TcliContext& ctx, const TportChoice& port, bool json,
               const volatile std::sig_atomic_t* stop);
// stop: set by a signal handler to end monitoring after the poll in progress; may be null.
// publish: where the polls go besides stdout.
// network-change: plans (a fresh poll of the project's radios gives the tree), journals
// beside the project and changes the shared settings radio by radio, the master last.
struct TnetworkChangeOptions {
  std::vector<std::string> sets;  // "NAME=VALUE"
  bool dryRun = false;            // print the plan; send no write, write no file
  bool resume = false;            // go on from the journal
  bool rollback = false;          // return the changed radios, from the journal
  bool json = false;
};
// stop: set by a signal handler to stop before the next radio (resumable); may be null.
int networkChange(TcliContext& ctx, const TportChoice& port, const std::string& projectFile,
                  const TnetworkChangeOptions& options, const volatile std::sig_atomic_t* stop);
// The settings of the project's radios (all when radioIds is empty) side by side, the rows
// that differ marked.
int diffProject(TcliContext& ctx, const std::string& projectFile,
                const std::vector<std::int32_t>& radioIds, bool json);
int monitor(TcliContext& ctx, const TportChoice& port, const std::string& projectFile, int cycles,
            bool json, const volatile std::sig_atomic_t* stop, const TpublishOptions& publish = {});

}  // namespace cli
}  // namespace z70
