// Runs the whole program against the radio simulator on a real display and captures the screen
// with ImageMagick's import, for the documentation's screenshots. Boxes are the real ones.
//
//   program_shots local-type0|local-type1|range|comport|terminal|permission|progress-get|dialog-blocked|dialog-io|autoconf
//                 OUT.png
//
// local-typeN: "&Get Local Radio Parameters" from a radio of that type; captured after its
//              completion box was closed.
// range:       after a get, "Set Radio" with group ID 70; captured while the message is open.
// comport:     the COM port window, its port open on the simulator, its port list open with
//              the device names (COM1 reaches the simulator through a by-id style link).
// permission:  start-up with a port this user may not open (run as root: the program drops to
//              nobody, the simulator's terminal stays root's); the display must admit any
//              client (xvfb-run -s -ac).
// terminal:    the terminal window after "+++" and "ATI" typed into it.
// progress-get: a get at 1200 baud with the bytes at wire speed; captured while its progress
//              bar runs.
// dialog-blocked, dialog-io: after a get from a type 0 radio, the blocked frequencies or the
//              I/O expansion dialog opened from its button.
// autoconf:    "&Auto Configure" in the COM port window, the radio at 1200 baud; captured
//              during the third probe (38400 baud), the button reading "Cancel".

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/BrandProfile.h"
#include "app/Program.h"
#include "app/ProgramView.h"
#include "app/TopoConfigView.h"
#include "platform/Clock.h"
#include "platform/posix/PosixPortPresence.h"
#include "platform/posix/PosixSerialDevice.h"
#include "platform/qt/Binders.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtSettingsStore.h"
#include "platform/qt/QtUiDispatcher.h"
#include "tests/support/SimProcess.h"

namespace {

// A radio of the given type with settings off the factory values, so the shot shows a read.
std::string networkFor(int type) {
  std::string text = "[Local]\nid=7\n\n[Radio 7]\ntype=" + std::to_string(type) + R"(
S0=12
S2=4711
S3=SLAV
S4=YES
S6=2
S7=NO
S8=5
S13=10
S15=3500
S23=EVEN
S25=1
S26=PACK
S30=9027
S31=9152
)";
  if (type == 0) text += "S100=2\nS101=17\nS102=485\nS110=2\nS112=07:30\nS113=20\nS114=300\n";
  return text;
}

// The whole screen, or only the given area of it.
void capture(const QString& out, const QRect& area = {}) {
  QApplication::processEvents();
  QStringList args = {"-window", "root"};
  if (area.isValid())
    args << "-crop"
         << QString("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y())
         << "+repage";
  QProcess::execute("import", args << out);
}

// Calls then() once a message box whose text contains part is open, from a timer that also
// runs inside the box's own loop.
void whenBoxShows(const QString& part, std::function<void(QMessageBox*)> then) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [timer, part, then] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->text().contains(part)) return;
    timer->stop();
    timer->deleteLater();
    then(box);
  });
  timer->start(100);
}

void typeLine(QLineEdit* input, const QString& text) {
  input->setFocus();
  QTest::keyClicks(input, text);
  QTest::keyClick(input, Qt::Key_Return);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: program_shots local-type0|local-type1|range|comport|terminal|"
                 "permission|progress-get|dialog-blocked|dialog-io|autoconf OUT\n");
    return 2;
  }
  const std::string what = argv[1];
  const QString out = QString::fromLocal8Bit(argv[2]);

  char workTemplate[] = "/tmp/z70-shots-XXXXXX";
  if (!mkdtemp(workTemplate)) return 1;
  const std::string work = workTemplate;
  const int type = what == "local-type1" ? 1 : 0;
  const bool slowWire = what == "progress-get";
  const bool radioAt1200 = slowWire || what == "autoconf";
  const auto network =
      z70::test::writeNetworkFile(work, networkFor(type) + (radioAt1200 ? "baud=1200\n" : ""));
  std::vector<std::string> simArgs = {"--network", network.string()};
  if (slowWire) simArgs.push_back("--wire-speed");
  z70::test::SimProcess sim(simArgs);
  if (!sim.started()) {
    std::fprintf(stderr, "radiosim did not start\n");
    return 1;
  }
  setenv("Z70_COM_DIR", sim.comDir().c_str(), 1);
  setenv("Z70_LOCK_DIR", sim.comDir().c_str(), 1);
  namespace fs = std::filesystem;
  if (what == "comport") {
    // COM1 leads to the simulator through a by-id style name, as a USB cable's would.
    const fs::path byId =
        sim.comDir() / "serial/by-id/usb-Z70_Radio_Programming_Cable_SIM0001-if00-port0";
    fs::create_directories(byId.parent_path());
    fs::create_symlink(sim.slavePath(), byId);
    fs::remove(sim.comDir() / "COM1");
    fs::create_symlink(byId, sim.comDir() / "COM1");
  }
  if (what == "permission" && ::geteuid() == 0) {
    // The terminal stays root's and closed to others; the program runs as nobody.
    ::chmod(sim.slavePath().c_str(), 0600);
    ::chmod(sim.comDir().c_str(), 0755);
    ::chmod(work.c_str(), 0777);
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
      std::fprintf(stderr, "cannot become nobody\n");
      return 1;
    }
    setenv("HOME", work.c_str(), 1);
  }
  QApplication app(argc, argv);
  z70::qt::applyProgramFont();

  z70::qt::QtSettingsStore settings(QString::fromStdString(work + "/user"),
                                    QString::fromStdString(work + "/system"));
  const std::string executable = "/opt/z70/bin/z70config";
  if (slowWire) {
    // The port's remembered settings: COM1 at 1200 baud, like the radio.
    auto key =
        settings.openUserKey(z70::TbrandProfile::forExecutablePath(executable).settingsKey, true);
    key->writeString("ComPort", "COM1");
    key->writeString("Baud rate", "1200");
    key->writeString("Parity", "None");
    key->writeInteger("Data Bits", 8);
    key->writeInteger("Stop Bits", 1);
    key->writeInteger("autoConfig", 0);
  }
  z70::qt::QtDialogs dialogs;
  z70::SystemClock clock;
  z70::qt::QtUiDispatcher ui;
  z70::ComPortResolver resolver;
  z70::PosixSerialDevice serial(ui, resolver);
  z70::PosixPortPresence presence(resolver);
  z70::Program program({settings, dialogs, clock, ui, serial, presence, executable, {}});
  z70::qt::ProgramView views(program, &dialogs);
  program.start();
  views.mainView().activateWindow();
  z70::TTopoConfig& w = program.mainWindow();

  auto finish = [&] { QTimer::singleShot(0, [&] { app.quit(); }); };
  // A get, its completion box closed, then next().
  auto getLocal = [&](std::function<void()> next) {
    whenBoxShows("complete", [next](QMessageBox* box) {
      box->accept();
      QTimer::singleShot(800, next);
    });
    w.GetLocal->click();
  };

  if (what == "local-type0" || what == "local-type1") {
    QTimer::singleShot(500, [&] {
      getLocal([&] {
        capture(out);
        finish();
      });
    });
  } else if (what == "range") {
    QTimer::singleShot(500, [&] {
      getLocal([&] {
        // Only Set Radio's check is to speak: the field's own change check stays out of it.
        auto onChange = std::move(w.panel.groupID.onChange);
        w.panel.groupID.onChange = nullptr;
        w.panel.groupID.setText("70");
        w.panel.groupID.onChange = std::move(onChange);
        whenBoxShows("too high", [&](QMessageBox* box) {
          QTimer::singleShot(800, [&, box] {
            capture(out);
            box->accept();
            finish();
          });
        });
        w.panel.ok.click();
      });
    });
  } else if (what == "dialog-blocked" || what == "dialog-io") {
    QTimer::singleShot(500, [&] {
      getLocal([&] {
        z70::Button& button = what == "dialog-io" ? w.panel.qvez70Setup : w.panel.Blocked;
        button.click();
        QTimer::singleShot(800, [&] {
          capture(out);
          finish();
        });
      });
    });
  } else if (what == "progress-get") {
    QTimer::singleShot(500, [&] {
      whenBoxShows("complete", [&](QMessageBox* box) { box->accept(); });
      w.GetLocal->click();
      // Some registers into the read.
      auto* poll = new QTimer(qApp);
      QObject::connect(poll, &QTimer::timeout, [&, poll] {
        if (w.transferProgress.position() < 8) return;
        poll->stop();
        capture(out);
        finish();
      });
      poll->start(50);
    });
  } else if (what == "comport") {
    QTimer::singleShot(500, [&] {
      // The COM port window is modal: captured and closed from inside its own loop.
      QTimer::singleShot(900, [&] {
        if (auto* box =
                qobject_cast<QComboBox*>(z70::qt::widgetFor(program.comPortWindow().comPortNumber)))
          box->showPopup();
      });
      QTimer::singleShot(1800, [&] {
        capture(out);
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        finish();
      });
      w.configCom->click();
    });
  } else if (what == "autoconf") {
    QTimer::singleShot(500, [&] {
      // Scheduled before the window shows: it may run its own loop.
      QTimer::singleShot(600, [&] { program.comPortWindow().autoConfigure.click(); });
      // Two probes of 2.5 s have timed out.
      QTimer::singleShot(6300, [&] {
        capture(out);
        whenBoxShows("cancelled", [&](QMessageBox* box) {
          box->accept();
          if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
          finish();
        });
        program.comPortWindow().autoConfigure.click();  // Cancel
      });
      w.configCom->click();
    });
  } else if (what == "permission") {
    whenBoxShows("permission", [&](QMessageBox* box) {
      QTimer::singleShot(800, [&, box] {
        capture(out);
        box->accept();
        finish();
      });
    });
  } else if (what == "terminal") {
    QTimer::singleShot(500, [&] {
      w.terminalWindow->click();
      auto* input = qobject_cast<QLineEdit*>(z70::qt::widgetFor(program.terminalWindow().input));
      if (!input) {
        std::fprintf(stderr, "no terminal input\n");
        finish();
        return;
      }
      typeLine(input, "+++");
      QTimer::singleShot(700, [&, input] {
        typeLine(input, "ATI");
        QTimer::singleShot(1200, [&, input] {
          // The terminal alone: without a window manager it would sit over the main window.
          capture(out, input->window()->frameGeometry());
          finish();
        });
      });
    });
  } else {
    std::fprintf(stderr, "unknown shot %s\n", what.c_str());
    return 2;
  }
  const int rc = QApplication::exec();
  ui.shutdown();
  std::error_code ec;
  fs::remove_all(work, ec);
  return rc;
}
