// The project store on a project of 255 radios with every key present, on the real file
// system: opening it (every radio read into the panel) beside one parse of the same file,
// saving one radio, and 6,000 single-key writes (as radio replies arrive) beside the same
// keys written one radio per write. Also the opening of hostile files. Prints medians.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/Program.h"
#include "fakes/ProgramServices.h"
#include "platform/IniFile.h"
#include "project/Project.h"
#include "radio/IoExpansionValues.h"
#include "radio/ParmPanel.h"
#include "radio/RadioParms.h"

namespace {

using namespace std::chrono;
using namespace z70;

class BenchWindow : public TprojectWindow {
 public:
  BenchWindow() {
    panel.radioType.setItems({"WQX-Z70", "WQ(D)-Z70"});
    parms.io = io.controls();
  }
  TradioParms& radioParms() override { return parms; }
  void setCaption(const std::string&) override {}
  void setFillingForm(bool) override {}
  TconfigMode configMode() const override { return cfgProject; }

  TparmPanel panel;
  TioExpansionValues io;
  TradioParms parms{panel};
};

const TprojectNames kNames{"PlantWave", "Radio Model", {"WQX-Z70", "WQ(D)-Z70", ""}, "rev"};

std::string fullProject() {
  std::string t = "[Program]\r\nProduct=PlantWave\r\nVersion=rev\r\n";
  t += "[Project]\r\nGroup ID=5\r\nSecurity ID=0\r\nRF Band=1\r\nFlush Time=1200\r\n"
       "ReTX Broadcasts=Yes\r\nRepeaters=No\r\n";
  for (int i = 30; i <= 41; ++i) t += "s" + std::to_string(i) + "=902.7\r\n";
  for (int id = 0; id < 255; ++id) {
    const std::string n = std::to_string(id);
    t += "[Radio" + n + "]\r\nRadio ID=" + n + "\r\nRadio Name=Radio " + n +
         "\r\nRadio Mode=Slave\r\nRoaming=Yes\r\nMaster ID=0\r\nRetries=10\r\n"
         "Auto-Routing=Disable\r\nBuffer Mode=Character\r\nRadio Model=WQX-Z70\r\n"
         "Emulation Mode=Modicon PLC\r\nMain Serial Port=232\r\nSleep Mode=Off\r\n"
         "PLC Address=1\r\nStart Time=06:00\r\nRadio ON Time=10\r\nRadio OFF Time=100\r\n"
         "Baud rate=9600\r\nData Bits=8\r\nStop Bits=1\r\nParity=None\r\nHandshaking=No\r\n";
  }
  return t;
}

void put(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

double medianMs(int runs, const std::function<void()>& setup, const std::function<void()>& run) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    setup();
    const auto t0 = steady_clock::now();
    run();
    ms.push_back(duration<double, std::milli>(steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int main() {
  char templ[] = "/tmp/z70-projectbench-XXXXXX";
  if (!::mkdtemp(templ)) return 1;
  const std::filesystem::path dir = templ;
  const std::filesystem::path file = dir / "bench.Z70";
  const std::string text = fullProject();
  BenchWindow window;
  int failures = 0;

  const auto reset = [&] { put(file, text); };
  const double parse = medianMs(9, reset, [&] {
    IniFile ini(file);
    (void)ini.readString("Program", "Product", "");
  });
  const double open = medianMs(9, reset, [&] {
    auto p = openProjectFile(window, kNames, file);
    if (!p || p->getPollArray().size() != 255) ++failures;
  });
  std::printf("file: %zu bytes, 255 radios, %d keys each\n", text.size(), 22);
  std::printf("one parse of the file          %8.2f ms\n", parse);
  std::printf("open (255 radios into panel)   %8.2f ms  (%.1fx one parse; target within 5x)\n",
              open, open / parse);

  // The same file through the program's forms: Load in the main window (every radio read into
  // the panel, the list's rows, the first master selected), then one radio saved with the
  // "Save Radio" button, then a radio's replies arriving key by key as a read delivers them.
  {
    z70::test::ProgramServices services;
    // The second brand's product, as the file names it.
    z70::Program program(services.services("/opt/z70/bin/z70config"));
    program.start();
    z70::TTopoConfig& w = program.mainWindow();
    const double formsOpen = medianMs(
        5,
        [&] {
          reset();
          if (w.projectClose->enabled()) w.projectClose->click();
          services.dialogs.clear();
          services.dialogs.choose(file.string());
        },
        [&] {
          w.projectLoad->click();
          if (w.activeGroup.items().size() != 255) ++failures;
        });
    std::printf("open through the forms (Load)  %8.2f ms  (%.1fx one parse; target within 5x)\n",
                formsOpen, formsOpen / parse);
    int n = 0;
    const double formsSave = medianMs(
        9, [&] { w.panel.retries.setText(std::to_string(20 + ++n)); },
        [&] {
          w.panel.newRadio.click();
          if (w.panel.newRadio.caption() != "New &Radio") ++failures;
        });
    std::printf("save one radio through forms   %8.2f ms  (target within 50 ms)\n", formsSave);
    // A read of 24 registers of radio 7, each reply stored at once (what discovery does for
    // every radio of a network).
    const int values[][2] = {{3, 1},  {7, 0},  {13, 10}, {20, 9600}, {21, 8},
                             {22, 1}, {23, 0}, {24, 0},  {25, 0},    {26, 0}};
    const double replies = medianMs(
        3, [] {},
        [&] {
          for (int round = 0; round < 3; ++round) {
            w.setFormValue(1, 7, "7");
            for (const auto& [parm, value] : values)
              w.setFormValue(parm, value, std::to_string(value + round));
          }
        });
    std::printf("reply writes through the forms %8.2f ms each (30 replies)\n", replies / 30);
    for (const auto& shown : services.dialogs.shown())
      if (shown.kind == z70::test::ScriptedDialogs::Kind::Error) ++failures;
  }

  reset();
  auto project = openProjectFile(window, kNames, file);
  Tradio& radio = *project->radio(100);
  radio.getParms();
  int round = 0;
  // A value changes each time, so that every save writes.
  const double save = medianMs(
      9, [&] { window.panel.retries.setText(std::to_string(20 + ++round)); },
      [&] {
        if (!project->saveRadio(radio)) ++failures;
      });
  std::printf("save one radio (255 radios)    %8.2f ms  (target within 50 ms)\n", save);
  project.reset();

  IniFile ini(file);
  const double singles = medianMs(1, reset, [&] {
    for (int i = 0; i < 6000; ++i)
      if (!ini.writeString("Radio" + std::to_string(i % 255), "Retries", std::to_string(i)))
        ++failures;
  });
  std::printf("6,000 single-key writes        %8.0f ms  (%.2f ms each)\n", singles, singles / 6000);
  const double batched = medianMs(1, reset, [&] {
    for (int r = 0; r < 250; ++r) {
      IniBatch b;
      for (int k = 0; k < 24; ++k)
        b.writeString("Radio" + std::to_string(r), "Key" + std::to_string(k), std::to_string(k));
      if (!ini.apply(b)) ++failures;
    }
  });
  std::printf("6,000 keys, one write a radio  %8.0f ms  (250 writes of 24 keys)\n", batched);

  // Hostile files: each opens or is refused in well under a second.
  std::string binary;
  for (int i = 0; i < 1 << 20; ++i) binary += static_cast<char>((i * 7919) & 0xFF);
  std::string many = "[Program]\r\nProduct=PlantWave\r\n";
  for (int i = 0; i < 100000; ++i) many += "[S" + std::to_string(i) + "]\nk=v\n";
  const std::pair<const char*, std::string> hostile[] = {
      {"1 MB binary", binary},
      {"10 MB file", "[Program]\r\nProduct=PlantWave\r\n" + std::string(10 << 20, 'x') + "\r\n"},
      {"one 5 MB line", "[Program]\r\nProduct=PlantWave\r\n[Radio1]\r\nRadio Name=" +
                            std::string(5 << 20, 'n') + "\r\n"},
      {"100,000 sections", many},
  };
  for (const auto& [name, content] : hostile) {
    const double ms = medianMs(
        3, [&] { put(file, content); }, [&] { (void)openProjectFile(window, kNames, file); });
    std::printf("open hostile: %-17s %8.2f ms\n", name, ms);
  }

  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  if (failures) std::printf("FAILED: %d operations failed\n", failures);
  return failures ? 1 : 0;
}
