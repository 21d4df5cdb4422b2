#include <QApplication>
#include <gtest/gtest.h>

// One QApplication for the whole binary, created before any test.
namespace {
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "e2e";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
  }
  void TearDown() override { delete app_; }

 private:
  QApplication* app_ = nullptr;
};
const auto* env = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
}  // namespace
