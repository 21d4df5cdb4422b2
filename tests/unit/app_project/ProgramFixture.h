#pragma once

// The fixture of the program-level tests of this folder: the whole program on the test
// services (no toolkit), a temporary folder for its files, and a recording poll executor for
// the tests that run radio commands.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Program.h"
#include "fakes/FakeRadioTransfers.h"
#include "fakes/ProgramServices.h"
#include "unit/app_project/ProjectFiles.h"

namespace z70::test {

class ProgramTest : public ::testing::Test, protected ProgramServices {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/z70-app-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    dir_ = templ;
    file_ = dir_ / "site.Z70";
  }
  void TearDown() override {
    program_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // The program started with this command line.
  void startProgram(std::vector<std::string> args = {}) {
    program_ = std::make_unique<Program>(services(kExe, std::move(args)));
    program_->start();
  }
  // The program with the recording executor and, when text is given, file_ holding it open.
  void startWithProject(const std::string& projectText) {
    if (!projectText.empty()) writeFile(file_, projectText);
    startProgram();
    w().setTransfers(&transfers_);
    if (!projectText.empty()) {
      dialogs.choose(file_.string());
      w().projectLoad->click();
    }
  }
  TTopoConfig& w() { return program_->mainWindow(); }

  std::filesystem::path dir_;
  std::filesystem::path file_;  // "site.Z70" in dir_
  FakeRadioTransfers transfers_;
  std::unique_ptr<Program> program_;
};

}  // namespace z70::test
