// z70cli: the configurator's command-line companion. Reads, writes and compares radio
// configurations, moves them in and out of project files and polls a network, with the same
// link, parameter checks and project code as the window program.

#include <CLI/CLI.hpp>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <utility>

#include "app/BrandProfile.h"
#include "app/ProgramVersion.h"
#include "cli/CliReport.h"
#include "cli/Commands.h"
#include "cli/ExitCodes.h"
#include "platform/BaudRates.h"

namespace {

using z70::TrecordFormat;

// Set by SIGINT or SIGTERM while monitoring: the poll cycle ends cleanly (the port's lock is
// released, the last records are out).
volatile std::sig_atomic_t stopMonitoring = 0;
// The handler does nothing but store 1 in the flag above; the commands that can be stopped are
// given the flag's address.
extern "C" void requestStop(int) {
  stopMonitoring = 1;
}

// The port options every subcommand that talks to a radio takes.
void addPortOptions(CLI::App& cmd, z70::TportChoice& port) {
  // The options write straight into port while the line is parsed, so the object passed here must
  // outlive app.parse. capture_default_str puts the value port holds at this moment into the help,
  // so a default has to be set before this call.
  cmd.add_option("-p,--port", port.port,
                 "COM name (COM1 ... COM9), device path, or rfc2217://host:port or tcp://host:port")
      ->capture_default_str();
  cmd.add_option("-b,--baud", port.baud, "Baud rate")
      ->capture_default_str()
      ->check(CLI::IsMember(std::vector<int>(z70::baudRates.begin(), z70::baudRates.end())));
  // Parity is an enum, so the word is converted here. The check lets upper and lower case through,
  // hence to_lower first: "EVEN" becomes "even" and gives Parity::Even. The last branch takes
  // every other word as None and relies on the check to have refused anything but the three names.
  cmd.add_option_function<std::string>(
         "--parity",
         [&port](const std::string& name) {
           const std::string p = CLI::detail::to_lower(name);
           port.parity = p == "even"  ? z70::Parity::Even
                         : p == "odd" ? z70::Parity::Odd
                                      : z70::Parity::None;
         },
         "Parity: none, even or odd (default none)")
      ->check(CLI::IsMember({"none", "even", "odd"}, CLI::ignore_case));
  cmd.add_option("--data-bits", port.dataBits, "Data bits: 7 or 8")
      ->capture_default_str()
      ->check(CLI::IsMember({7, 8}));
  cmd.add_option("--stop-bits", port.stopBits, "Stop bits: 1 or 2")
      ->capture_default_str()
      ->check(CLI::IsMember({1, 2}));
}

// The optional stays empty when -r is not given. That keeps "no remote radio" apart from radio ID
// 0, which the range check accepts as a real ID.
void addRemoteOption(CLI::App& cmd, std::optional<std::int32_t>& remote) {
  cmd.add_option("-r,--remote", remote,
                 "Radio ID of a remote radio, reached through the local radio (a master)")
      ->check(CLI::Range(0, 254));
}

void addFormatFlags(CLI::App& cmd, TrecordFormat& format) {
  auto* json = cmd.add_flag_callback(
      "--json", [&format] { format = TrecordFormat::Json; }, "Print JSON");
  auto* ini = cmd.add_flag_callback(
      "--ini", [&format] { format = TrecordFormat::Ini; },
      "Print INI (the default; set --from reads it back)");
  auto* text = cmd.add_flag_callback(
      "--text", [&format] { format = TrecordFormat::Text; }, "Print aligned text for people");
  // excludes works in both directions and returns the option it was called on, so these two lines
  // cover the three pairs json-ini, json-text and ini-text. Without a flag, format keeps the value
  // the caller gave it.
  json->excludes(ini)->excludes(text);
  ini->excludes(text);
}

z70::TprojectNames projectNames(const char* argv0) {
  const char* pathVar = std::getenv("PATH");
  std::error_code ec;
  // The error_code form gives an empty path when the working directory cannot be read, for example
  // because it was deleted, instead of throwing; main calls this function outside its try block.
  const std::string cwd = std::filesystem::current_path(ec).string();
  const std::string path = z70::invokedExecutablePath(
      argv0 ? argv0 : "", cwd, pathVar ? pathVar : "", [](const std::string& p) {
        // A candidate counts only if it is a regular file its owner may execute. status follows
        // symbolic links, so a link to the program passes, while a directory of the same name or a
        // missing file does not.
        std::error_code e;
        const auto st = std::filesystem::status(p, e);
        return !e && std::filesystem::is_regular_file(st) &&
               (st.permissions() & std::filesystem::perms::owner_exec) !=
                   std::filesystem::perms::none;
      });
  const z70::TbrandProfile brand = z70::TbrandProfile::forExecutablePath(path);
  return {brand.productLabel, brand.modelKey, brand.radioTypeNames, std::string(z70::versionText)};
}

bool isSubcommand(const CLI::App& app, const std::string& word) {
  // An empty filter returns the subcommands that are defined; the call without an argument would
  // return only those found on the command line, which is no help when the parse has just failed.
  for (const CLI::App* sub : app.get_subcommands({}))
    if (sub->check_name(word)) return true;
  return false;
}

}  // namespace

// Each subcommand is declared next to the variables its options fill, and its callback holds
// references to them. app.parse fills the variables, then runs the callback of the chosen
// subcommand, which leaves its exit code in rc. The variables therefore belong to main itself and
// not to an inner block.
int main(int argc, char** argv) {
  CLI::App app{"Configures and monitors Z70 serial data radios from the command line."};
  app.require_subcommand(1);
  app.set_help_all_flag("--help-all", "Help of every subcommand");
  // The monitor service's settings (/etc/z70/monitor/NAME.conf): a [monitor] section of
  // "option = value" lines.
  app.set_config("--config", "", "Read options from this file (a section per subcommand)");
  z70::TcliContext ctx{std::cout, std::cerr, projectNames(argc > 0 ? argv[0] : nullptr)};
  int rc = z70::cli::kExitOk;

  bool portsJson = false;
  auto* ports = app.add_subcommand("ports", "List the COM names with their devices");
  ports->add_flag("--json", portsJson, "Print JSON");
  ports->callback([&] { rc = z70::cli::ports(ctx, portsJson); });

  z70::TradioTarget getTarget;
  TrecordFormat getFormat = TrecordFormat::Ini;
  auto* get = app.add_subcommand("get", "Read a radio and print every parameter with its value");
  addPortOptions(*get, getTarget.port);
  addRemoteOption(*get, getTarget.remoteId);
  addFormatFlags(*get, getFormat);
  get->callback([&] { rc = z70::cli::get(ctx, getTarget, getFormat); });

  z70::TradioTarget setTarget;
  std::string setFrom;
  std::vector<std::string> assignments;
  auto* set = app.add_subcommand("set", "Write parameters to a radio");
  set->footer(
      "The radio is read first; the values given replace its own, the whole set is checked with "
      "the program's checks of a write, written, stored (AT&W) and the radio restarted "
      "(AT&R). Nothing is sent when a value is refused.");
  addPortOptions(*set, setTarget.port);
  addRemoteOption(*set, setTarget.remoteId);
  auto* from = set->add_option("-f,--from", setFrom, "Record file (INI or JSON; - for stdin)");
  auto* assign = set->add_option("assignments", assignments, "NAME=VALUE ...");
  from->excludes(assign);
  set->callback([&] {
    // Callbacks run inside app.parse, so an exception thrown here lands in the same handlers as a
    // parser error and ends with the usage exit code. Both forms given together were already
    // refused by excludes.
    if (setFrom.empty() && assignments.empty())
      throw CLI::ValidationError("set", "give --from FILE or NAME=VALUE");
    rc = z70::cli::set(ctx, setTarget, setFrom, assignments);
  });

  z70::TradioTarget diffTarget;
  std::vector<std::string> diffArgs;
  std::string diffProject;
  bool diffJson = false;
  auto* diff = app.add_subcommand(
      "diff",
      "Print the parameters that differ between two records, or a record and a radio; with "
      "--project, the settings of the project's radios side by side");
  diff->add_option("files", diffArgs,
                   "Record file, and a second one (without it, the radio is read); with "
                   "--project: radio IDs (none: every radio)");
  diff->add_option("--project", diffProject, "Project file (*.Z70) whose radios are compared");
  addPortOptions(*diff, diffTarget.port);
  addRemoteOption(*diff, diffTarget.remoteId);
  diff->add_flag("--json", diffJson,
                 "Print JSON: name -> [first, second]; with --project: the rows, each with its "
                 "values and whether they differ");
  diff->callback([&] {
    if (!diffProject.empty()) {
      std::vector<std::int32_t> ids;
      for (const auto& a : diffArgs) {
        // -1 marks a word that is no number: it stays when stoi throws, on "abc" or on a number
        // too large for int, and the range test below then refuses it.
        int id = -1;
        try {
          std::size_t used = 0;
          id = std::stoi(a, &used);
          // stoi stops at the first character that does not belong to the number: "12x" gives 12
          // with used 2, while the word has 3 characters, so it is refused instead of being read
          // as radio 12.
          if (used != a.size()) id = -1;
        } catch (const std::exception&) {
        }
        if (id < 0 || id > 254) throw CLI::ValidationError("diff", a + " is no radio ID (0-254)");
        ids.push_back(id);
      }
      rc = z70::cli::diffProject(ctx, diffProject, ids, diffJson);
      return;
    }
    if (diffArgs.empty() || diffArgs.size() > 2)
      throw CLI::ValidationError("diff", "give one or two record files, or --project");
    // With one file there is no diffArgs[1] to read; an empty string is passed in its place, and
    // diffTarget goes along because the radio is then the second side.
    rc = z70::cli::diff(ctx, diffArgs[0], diffArgs.size() > 1 ? diffArgs[1] : std::string(),
                        diffTarget, diffJson);
  });

  z70::TportChoice changePort;
  std::string changeProject;
  z70::cli::TnetworkChangeOptions changeOptions;
  auto* change = app.add_subcommand(
      "network-change",
      "Change settings every radio of the network shares, radio by radio, the master last");
  change->footer(
      "A poll of the project's radios gives the tree; radios behind a repeater are changed "
      "before it, the master last; radios that did not answer are listed to be changed by "
      "hand. Each radio is read, written with the new values, read back, then stored (AT&W) "
      "and restarted (AT&R). Every step goes to PROJECT.change.json first: after a fault, "
      "--resume finishes the change, --rollback returns the changed radios. SIGINT or SIGTERM "
      "stop before the next radio.");
  addPortOptions(*change, changePort);
  change->add_option("--project", changeProject, "Project file (*.Z70)")->required();
  auto* changeSet = change->add_option(
      "--set", changeOptions.sets,
      "NAME=VALUE: Group ID, Security ID, RF Band, ReTX Broadcasts, Flush Time, s30 to s41");
  change->add_flag("--dry-run", changeOptions.dryRun, "Print the plan; write nothing");
  auto* resume = change->add_flag("--resume", changeOptions.resume,
                                  "Go on with the change the journal records");
  auto* rollback = change->add_flag("--rollback", changeOptions.rollback,
                                    "Return the radios the journal records as changed");
  change->add_flag("--json", changeOptions.json, "Print the plan or the journal as JSON");
  // --set, --resume and --rollback exclude each other pair by pair. Together with the callback's
  // test that at least one is present, exactly one of them reaches networkChange; --dry-run or
  // --json alone is not enough.
  resume->excludes(rollback)->excludes(changeSet);
  rollback->excludes(changeSet);
  change->callback([&] {
    if (changeOptions.sets.empty() && !changeOptions.resume && !changeOptions.rollback)
      throw CLI::ValidationError("network-change", "give --set NAME=VALUE, --resume or --rollback");
    // The handlers are installed only once this command runs. Commands that are not given the stop
    // flag keep the default action, so Ctrl+C still ends them at once; here the signal only sets
    // the flag passed below.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    rc = z70::cli::networkChange(ctx, changePort, changeProject, changeOptions, &stopMonitoring);
  });

  auto* project = app.add_subcommand("project", "Move a radio of a project file");
  project->require_subcommand(1);
  std::string exportFile;
  std::int32_t exportRadio = 0;
  TrecordFormat exportFormat = TrecordFormat::Ini;
  auto* exportCmd = project->add_subcommand("export", "Print a radio of a project as get does");
  exportCmd->add_option("--project", exportFile, "Project file (.Z70)")->required();
  exportCmd->add_option("--radio", exportRadio, "Radio ID")->required()->check(CLI::Range(0, 254));
  addFormatFlags(*exportCmd, exportFormat);
  exportCmd->callback(
      [&] { rc = z70::cli::projectExport(ctx, exportFile, exportRadio, exportFormat); });
  std::string importFile, importFrom;
  // Empty when --radio is not given, and the record then names the radio; a plain number could not
  // express this, as 0 is a valid ID.
  std::optional<std::int32_t> importRadio;
  auto* importCmd = project->add_subcommand(
      "import", "Write a record into a project as the radio it names (or --radio)");
  importCmd->add_option("--project", importFile, "Project file (.Z70)")->required();
  importCmd->add_option("-f,--from", importFrom, "Record file (INI or JSON; - for stdin)")
      ->required();
  importCmd->add_option("--radio", importRadio, "Radio ID")->check(CLI::Range(0, 254));
  importCmd->callback(
      [&] { rc = z70::cli::projectImport(ctx, importFile, importFrom, importRadio); });

  z70::TportChoice autoPort;
  bool autoJson = false;
  auto* autoconfig = app.add_subcommand(
      "autoconfig", "Search the serial settings at which the local radio answers");
  autoconfig->footer(
      "Tries up to 48 combinations of baud rate, parity and data bits (1 stop bit), one \"+++\" "
      "each, waiting 2.5 s for a reply. Prints the settings found as BAUD,DATABITS,PARITY,"
      "STOPBITS and the search index, separated by a tab. Exit 0: found; 1: the radio never "
      "answered; 3: port error.");
  // Only the port is offered, not the whole of addPortOptions: baud rate, parity and data bits are
  // what the search varies, so a value given for them would have no meaning.
  autoconfig
      ->add_option(
          "-p,--port", autoPort.port,
          "COM name (COM1 ... COM9), device path, or rfc2217://host:port or tcp://host:port")
      ->capture_default_str();
  autoconfig->add_flag("--json", autoJson, "Print JSON");
  autoconfig->callback([&] {
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    rc = z70::cli::autoconfig(ctx, autoPort, autoJson, &stopMonitoring);
  });

  z70::TportChoice monitorPort;
  std::string monitorProject;
  // PositiveNumber refuses 0 from the user, so the command receives 0 only when --cycles was not
  // given.
  int monitorCycles = 0;
  bool monitorJson = false, monitorCsv = false;
  auto* monitor = app.add_subcommand(
      "monitor", "Poll the radios of a project through the local master, one record per poll");
  addPortOptions(*monitor, monitorPort);
  monitor->add_option("--project", monitorProject, "Project file (.Z70)")->required();
  monitor->add_option("--cycles", monitorCycles, "Stop after this many polls of every radio")
      ->check(CLI::PositiveNumber);
  // --csv only names the default: the command is told monitorJson alone. Declaring the flag makes
  // --csv with --json an error instead of a silent choice.
  auto* csv = monitor->add_flag("--csv", monitorCsv, "Print CSV (the default)");
  monitor->add_flag("--json", monitorJson, "Print JSON, one object per line")->excludes(csv);
  z70::TpublishOptions publish;
  publish.version = std::string(z70::programVersion());
  monitor->add_option("--append-csv", publish.appendCsv,
                      "Append each poll to this CSV file, as the program's \"Append Polls\" does");
  monitor->add_option("--metrics-listen", publish.metricsListen,
                      "Serve Prometheus metrics at http://ADDR:PORT/metrics (ADDR defaults to "
                      "127.0.0.1)");
  // The pointer is kept for needs() below: a topic, CA file or credentials without --mqtt is a
  // usage error, while --mqtt without them is accepted.
  auto* mqtt = monitor->add_option("--mqtt", publish.mqttUrl,
                                   "Publish each radio's state to the broker mqtt://HOST:PORT or "
                                   "mqtts://HOST:PORT");
  monitor->add_option("--mqtt-topic", publish.mqttTopic, "Topic prefix (default z70/PROJECT)")
      ->needs(mqtt);
  monitor
      ->add_option("--mqtt-cafile", publish.mqttCaFile,
                   "CA certificates of an mqtts broker (default: the system's)")
      ->needs(mqtt);
  monitor
      ->add_option("--mqtt-credentials", publish.mqttCredentials,
                   "File of \"username=\" and \"password=\" lines, readable by its owner alone "
                   "(default: Z70_MQTT_USERNAME and Z70_MQTT_PASSWORD)")
      ->needs(mqtt);
  monitor->callback([&] {
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    rc = z70::cli::monitor(ctx, monitorPort, monitorProject, monitorCycles, monitorJson,
                           &stopMonitoring, publish);
  });

  z70::TreportRequest reportRequest;
  auto* report = app.add_subcommand(
      "report", "Write the site report of a project: every radio's settings and its health");
  report->footer(
      "The history is the poll CSV the program appends while monitoring. Values that differ "
      "from the factory values are marked. The paper is Letter where the locale measures in US "
      "units, else A4.");
  report->add_option("--project", reportRequest.projectFile, "Project file (.Z70)")->required();
  report->add_option("--history", reportRequest.historyCsv, "Poll CSV of a monitoring run");
  // Both option pointers are kept because the callback asks by count() whether they were given.
  // They do not exclude each other, so one run can write a PDF and an HTML file.
  auto* pdf = report->add_option("--pdf", reportRequest.pdfFile, "Write the report as PDF");
  auto* html = report->add_option("--html", reportRequest.htmlFile, "Write the report as HTML");
  report->add_option("--note", reportRequest.note, "The technician's note for the cover");
  report->add_flag_callback(
      "--compact", [&] { reportRequest.layout = z70::TreportLayout::CompactTable; },
      "One table of every radio's settings instead of a page per radio");
  report
      ->add_option_function<std::string>(
          "--paper",
          [&](const std::string& p) {
            reportRequest.paper = CLI::detail::to_lower(p) == "letter" ? z70::TpaperSize::Letter
                                                                       : z70::TpaperSize::A4;
          },
          "a4 or letter (default: by the locale)")
      ->check(CLI::IsMember({"a4", "letter"}, CLI::ignore_case));
  report->callback([&] {
    if (pdf->count() == 0 && html->count() == 0)
      throw CLI::ValidationError("report", "give --pdf FILE or --html FILE");
    rc = z70::cli::report(ctx, reportRequest);
  });

  // parse also runs the chosen command, so its work happens inside this block. Help requests
  // derive from ParseError in CLI11 and must be caught before it; otherwise --help would end with
  // the usage exit code instead of 0.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // The parser would only say that a subcommand is required; name the word it did not know.
    if (argc > 1 && argv[1][0] != '-' && !isSubcommand(app, argv[1])) {
      // Reached when the first argument is neither an option nor a known command. A known command
      // with a bad option, such as "get --remote 300", goes on to the parser's own message below.
      std::cerr << "z70cli: unknown command \"" << argv[1] << "\"; the commands are:";
      for (const CLI::App* sub : std::as_const(app).get_subcommands({})) std::cerr << ' ' << sub->get_name();
      std::cerr << "\nRun with --help for more information.\n";
      return z70::cli::kExitUsage;
    }
    // exit prints the message and would return CLI11's own number for the error; that number is
    // dropped so that a wrong command line ends with kExitUsage.
    app.exit(e);
    return z70::cli::kExitUsage;
  }
  // Data that never reached its file is no success, whatever the command did (a monitor run
  // has said so already).
  errno = 0;
  // cout is buffered, so a full disk may show only at this flush; the stream also tests false
  // after an earlier failed write. errno is cleared beforehand so that the value handed on is not
  // left over from some older call.
  if (!(std::cout << std::flush) && rc != z70::cli::kExitOutput)
    return z70::cli::outputFailed(std::cerr, errno);
  return rc;
}
