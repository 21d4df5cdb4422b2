// z70cli's project export and import: a radio's record goes out and comes back in one form, a
// record changes only what it names, and what a record cannot carry is refused with its name.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/ExitCodes.h"
#include "platform/IniFile.h"

namespace z70 {
namespace {

namespace fs = std::filesystem;
using cli::kExitOk;
using cli::kExitUsage;

using Section = std::map<std::string, std::string>;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One radio of each type, each with values off every default, so that a default taken from
// another radio or type shows.
std::string radioSection(int id, int type) {
  static const char* models[] = {"WQX-Z70", "WQ(D)-Z70", ""};
  std::string s = "[Radio" + std::to_string(id) + "]\r\nRadio ID=" + std::to_string(id) +
                  "\r\nRadio Name=Radio of type " + std::to_string(type) +
                  "\r\nRadio Mode=Slave\r\nRoaming=No\r\nMaster ID=" + std::to_string(id + 20) +
                  "\r\nRetries=" + std::to_string(30 + type) +
                  "\r\nAuto-Routing=Allen Bradley DF1\r\nBuffer Mode=Packet\r\nRadio Model=" +
                  models[type] + "\r\n";
  if (type == 0)
    s += "Emulation Mode=Modicon PLC\r\nMain Serial Port=485\r\nSleep Mode=Programmable\r\n"
         "PLC Address=17\r\nStart Time=07:30\r\nRadio ON Time=20\r\nRadio OFF Time=300\r\n";
  s += "Baud rate=19200\r\nData Bits=7\r\nStop Bits=2\r\nParity=Even\r\nHandshaking=Yes\r\n";
  return s;
}

class ProjectRecord : public ::testing::Test {
 protected:
  ProjectRecord() {
    static int serial = 0;
    dir_ = fs::temp_directory_path() /
           ("z70-project-record-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    fs::create_directories(dir_);
  }
  ~ProjectRecord() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path project() const { return dir_ / "site.Z70"; }
  void putProject(const std::string& text) const {
    std::ofstream(project(), std::ios::binary) << text;
  }
  static std::string header(const std::string& blocked = "s30=902.7\r\ns31=915.2\r\n") {
    return "[Program]\r\nProduct=PlantWave\r\n[Project]\r\nGroup ID=12\r\nSecurity ID=4711\r\n"
           "RF Band=2\r\nFlush Time=1200\r\nReTX Broadcasts=Yes\r\nRepeaters=Yes\r\n" +
           blocked;
  }

  int exportRadio(int id, TrecordFormat format = TrecordFormat::Ini) {
    out_.str("");
    err_.str("");
    TcliContext ctx{out_, err_, names()};
    return cli::projectExport(ctx, project().string(), id, format);
  }
  int importRecord(const std::string& record, std::optional<int> id = std::nullopt) {
    const fs::path file = dir_ / "record.txt";
    std::ofstream(file, std::ios::binary) << record;
    out_.str("");
    err_.str("");
    TcliContext ctx{out_, err_, names()};
    return cli::projectImport(ctx, project().string(), file.string(), id);
  }
  Section section(int id) const {
    Section out;
    IniFile ini(project());
    const std::string name = "Radio" + std::to_string(id);
    for (const std::string& key : ini.readSectionKeys(name))
      out[key] = ini.readString(name, key, "");
    return out;
  }
  static TprojectNames names() {
    return {"PlantWave", "Radio Model", {"WQX-Z70", "WQ(D)-Z70", ""}, "revision 2.10"};
  }

  fs::path dir_;
  std::ostringstream out_, err_;
};

// Importing one value into a radio changes that value alone, whichever type the radio is and
// whichever type the radio after it in the file is; export prints each radio's own values.
TEST_F(ProjectRecord, ImportOfOneValueChangesOnlyItForEveryPairOfRadioTypes) {
  for (int first = 0; first < 3; ++first) {
    for (int second = 0; second < 3; ++second) {
      SCOPED_TRACE("radio 1 of type " + std::to_string(first) + ", radio 2 of type " +
                   std::to_string(second));
      putProject(header() + radioSection(1, first) + radioSection(2, second));
      // What export prints of each radio before the import.
      std::map<int, std::string> printed;
      for (int id : {1, 2}) {
        ASSERT_EQ(exportRadio(id), kExitOk) << err_.str();
        printed[id] = out_.str();
      }
      const Section before1 = section(1), before2 = section(2);
      if (first == 0) {
        EXPECT_NE(printed[1].find("Emulation Mode=Modicon PLC\n"), std::string::npos) << printed[1];
        EXPECT_NE(printed[1].find("Main Serial Port=485\n"), std::string::npos);
        EXPECT_NE(printed[1].find("PLC Address=17\n"), std::string::npos);
        EXPECT_NE(printed[1].find("Sleep Mode=Programmable\n"), std::string::npos);
        EXPECT_NE(printed[1].find("Radio OFF Time=300\n"), std::string::npos);
      } else {
        EXPECT_EQ(printed[1].find("Emulation Mode"), std::string::npos) << printed[1];
      }
      EXPECT_NE(printed[1].find("Retries=" + std::to_string(30 + first) + "\n"),
                std::string::npos);
      EXPECT_NE(printed[1].find("Parity=Even\n"), std::string::npos);

      ASSERT_EQ(importRecord("Retries=20\n", 1), kExitOk) << err_.str();
      Section expected1 = before1;
      expected1["Retries"] = "20";
      EXPECT_EQ(section(1), expected1);
      EXPECT_EQ(section(2), before2);
      // Export prints the same radios, radio 1 with its new retries alone.
      ASSERT_EQ(exportRadio(1), kExitOk) << err_.str();
      std::string expectedPrint = printed[1];
      const std::string oldRetries = "Retries=" + std::to_string(30 + first) + "\n";
      expectedPrint.replace(expectedPrint.find(oldRetries), oldRetries.size(), "Retries=20\n");
      EXPECT_EQ(out_.str(), expectedPrint);
      ASSERT_EQ(exportRadio(2), kExitOk) << err_.str();
      EXPECT_EQ(out_.str(), printed[2]);
    }
  }
}

// Every radio of the demo project goes out and comes back unchanged: export, import, export
// print the same record, in both record forms, and the radio's section keeps its values.
TEST_F(ProjectRecord, ExportImportExportIsIdenticalForEveryRadioOfTheDemoProject) {
  putProject(readFile(Z70_DEMO_PROJECT));
  for (TrecordFormat format : {TrecordFormat::Ini, TrecordFormat::Json}) {
    for (int id : {0, 1, 2, 3, 4, 5, 6, 7, 11}) {
      SCOPED_TRACE("radio " + std::to_string(id));
      ASSERT_EQ(exportRadio(id, format), kExitOk) << err_.str();
      const std::string first = out_.str();
      const Section stored = section(id);
      ASSERT_EQ(importRecord(first), kExitOk) << err_.str() << first;
      EXPECT_EQ(section(id), stored);
      ASSERT_EQ(exportRadio(id, format), kExitOk) << err_.str();
      EXPECT_EQ(out_.str(), first);
    }
  }
  // The group's blocked frequencies stay in MHz.
  EXPECT_EQ(IniFile(project()).readString("Project", "s30", ""), "902.7");
  EXPECT_EQ(IniFile(project()).readString("Project", "s31", ""), "915.2");
  EXPECT_EQ(IniFile(project()).readString("Project", "s32", "(absent)"), "");
}

// An option text that names no entry is refused with its text; nothing is written.
TEST_F(ProjectRecord, ImportRefusesAnUnknownOptionTextNamingIt) {
  const struct {
    const char* record;
    const char* said;
  } cases[] = {
      {"Radio Mode=Overlord\n", "Radio Mode: \"Overlord\" is not one of Master, Slave, Repeater"},
      {"Roaming=Perhaps\n", "Roaming: \"Perhaps\" is not one of"},
      {"Auto-Routing=Profibus\n", "Auto-Routing: \"Profibus\" is not one of"},
      {"Buffer Mode=Block\n", "Buffer Mode: \"Block\" is not one of"},
      {"Parity=Mark\n", "Parity: \"Mark\" is not one of"},
      {"Emulation Mode=Ladder Logic\n", "Emulation Mode: \"Ladder Logic\" is not one of"},
      {"Sleep Mode=Hibernate\n", "Sleep Mode: \"Hibernate\" is not one of"},
      {"s30=9027\n", "s30: \"9027\" is not a frequency from 902.2 to 927.7 MHz"},
  };
  const std::string text = header() + radioSection(1, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    putProject(text);
    EXPECT_EQ(importRecord(c.record, 1), kExitUsage);
    EXPECT_NE(err_.str().find(c.said), std::string::npos) << err_.str();
    EXPECT_EQ(readFile(project()), text);
  }
}

// A stored value that no record can carry (and that an import would refuse) is named and
// nothing is printed, instead of a record that cannot come back.
TEST_F(ProjectRecord, ExportRefusesAStoredValueNoRecordCanCarryNamingIt) {
  const struct {
    const char* blocked;
    const char* from;
    const char* to;
    const char* said;
  } cases[] = {
      {"s30=9027\r\n", "", "", "s30: \"9027\" is not a frequency from 902.2 to 927.7 MHz"},
      {"s31=0\r\n", "", "", "s31: \"0\" is not a frequency"},
      {"s41=950.0\r\n", "", "", "s41: \"950.0\" is not a frequency"},
      {"", "Retries=30", "Retries=999", "Retries: \"999\" is not a number from 0 to 255"},
      {"", "Master ID=21", "Master ID=300", "Master ID: \"300\" is not a number"},
      {"", "Start Time=07:30", "Start Time=25:00", "Start Time: \"25:00\" is not a time hh:mm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    std::string radio = radioSection(1, 0);
    if (*c.from) radio.replace(radio.find(c.from), std::string(c.from).size(), c.to);
    putProject(header(c.blocked) + radio);
    EXPECT_EQ(exportRadio(1), kExitUsage);
    EXPECT_EQ(out_.str(), "");
    EXPECT_NE(err_.str().find(c.said), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find("radio 1 holds values that no record can carry"), std::string::npos);
  }
}

// The file's blocked frequency in the radio's units is not carried over by an import that does
// not name it (neither as another frequency nor as an unused slot); named, it is replaced.
TEST_F(ProjectRecord, ImportDoesNotCarryOverABlockedFrequencyTheFileKeepsInRadioUnits) {
  const std::string text = header("s30=9027\r\n") + radioSection(1, 1);
  putProject(text);
  EXPECT_EQ(importRecord("Retries=20\n", 1), kExitUsage);
  EXPECT_NE(err_.str().find("s30: \"9027\" is not a frequency"), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find("give s30 in the record"), std::string::npos) << err_.str();
  EXPECT_EQ(readFile(project()), text);
  ASSERT_EQ(importRecord("Retries=20\ns30=902.7\n", 1), kExitOk) << err_.str();
  EXPECT_EQ(IniFile(project()).readString("Project", "s30", ""), "902.7");
  EXPECT_EQ(section(1)["Retries"], "20");
}

}  // namespace
}  // namespace z70
