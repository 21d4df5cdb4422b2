// "&Online Monitor › &Publish..." through the program's own forms (no toolkit): each box
// checked as a run's start checks it, with a message naming the box; the options kept in the
// settings under the brand's key, never a password; Cancel keeps what was kept.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/MonitorPublish.h"
#include "app/Program.h"
#include "app/PublishDialog.h"
#include "fakes/ProgramServices.h"
#include "unit/app_project/ProgramFixture.h"

namespace z70::test {
namespace {

namespace fs = std::filesystem;

class PublishDialogTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    startProgram();
  }
  TpublishDialog& dialog() { return program_->publishDialog(); }
  std::string keyPath() { return w().brand().settingsKey + "\\Publish"; }
  // A file in the test's folder with the mode given.
  std::string file(const std::string& name, const std::string& text, mode_t mode) {
    const fs::path path = dir_ / name;
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
    return path.string();
  }
  void fill(const std::string& broker, const std::string& topic, const std::string& credentials,
            const std::string& caFile, const std::string& metrics) {
    dialog().box(TpublishDialog::kBroker).setText(broker);
    dialog().box(TpublishDialog::kTopic).setText(topic);
    dialog().box(TpublishDialog::kCredentials).setText(credentials);
    dialog().box(TpublishDialog::kCaFile).setText(caFile);
    dialog().box(TpublishDialog::kMetrics).setText(metrics);
  }
};

TEST_F(PublishDialogTest, OkNamesTheFirstWrongBoxAndKeepsTheDialogOpen) {
  const std::string ownerOnly = file("owner.cred", "username=site\npassword=pw\n", 0600);
  const std::string shared = file("shared.cred", "username=site\npassword=pw\n", 0644);
  const std::string noUser = file("nouser.cred", "password=pw\n", 0600);
  const std::string ca = file("ca.pem", "-----BEGIN CERTIFICATE-----\n", 0644);
  const std::string missing = (dir_ / "missing").string();
  const struct {
    std::string broker, topic, credentials, caFile, metrics;
    TpublishDialog::Box box;
    std::string message;  // the message begins with it
  } cases[] = {
      {"tcp://broker", "", "", "", "", TpublishDialog::kBroker,
       "MQTT broker: \"tcp://broker\" is no broker address"},
      {"mqtt://user:secret@broker", "", "", "", "", TpublishDialog::kBroker,
       "MQTT broker: \"mqtt://user:secret@broker\": put the user name and password in a "
       "credentials file"},
      {"mqtt://broker:99999", "", "", "", "", TpublishDialog::kBroker, "MQTT broker: \""},
      {"mqtt://broker", "site/+/x", "", "", "", TpublishDialog::kTopic,
       "Topic prefix: The topic prefix \"site/+/x\" holds a wildcard"},
      {"mqtt://broker", "///", "", "", "", TpublishDialog::kTopic,
       "Topic prefix: The topic prefix \"///\" leaves no topic"},
      {"mqtt://broker", "", shared, "", "", TpublishDialog::kCredentials,
       "Credentials file: The credentials file " + shared + " may be read or changed by others"},
      {"mqtt://broker", "", missing, "", "", TpublishDialog::kCredentials,
       "Credentials file: Cannot read the credentials file"},
      {"mqtt://broker", "", noUser, "", "", TpublishDialog::kCredentials,
       "Credentials file: The credentials file"},
      {"mqtt://broker", "", "", ca, "", TpublishDialog::kCaFile,
       "CA file: A CA file is for an mqtts:// broker"},
      {"mqtts://broker", "", "", missing, "", TpublishDialog::kCaFile,
       "CA file: Cannot read the CA file"},
      {"", "", "", "", "nonsense:port", TpublishDialog::kMetrics, "Metrics address: "},
      {"", "", "", "", "127.0.0.1:70000", TpublishDialog::kMetrics, "Metrics address: "},
      // With MQTT on, the metrics box is still checked.
      {"mqtt://broker", "", ownerOnly, "", "host:", TpublishDialog::kMetrics, "Metrics address: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    w().publish->click();
    ASSERT_TRUE(dialog().visible());
    dialogs.clear();
    fill(c.broker, c.topic, c.credentials, c.caFile, c.metrics);
    dialog().save.click();
    EXPECT_TRUE(dialog().visible());
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, ScriptedDialogs::Kind::Error);
    EXPECT_EQ(dialogs.shown()[0].text.rfind(c.message, 0), 0u) << dialogs.shown()[0].text;
    EXPECT_EQ(dialog().activeControl(), &dialog().box(c.box));
    dialog().cancel.click();
  }
  // Nothing wrong was kept.
  EXPECT_FALSE(store.hasUserKey(keyPath()));
}

TEST_F(PublishDialogTest, AcceptedOptionsAreKeptWithoutAPasswordAndCancelKeepsThem) {
  const std::string credentials = file("site.cred", "username=site\npassword=s3cret\n", 0600);
  const std::string ca = file("ca.pem", "-----BEGIN CERTIFICATE-----\n", 0644);
  // Nothing kept yet: every box blank, the run publishes nothing.
  w().publish->click();
  ASSERT_TRUE(dialog().visible());
  for (size_t n = 0; n < TpublishDialog::kBoxes; ++n) EXPECT_EQ(dialog().box(n).text(), "");
  EXPECT_EQ(dialog().hint(TpublishDialog::kTopic).caption(), "Blank: z70/<project file name>");

  fill("  mqtts://broker.site:8883 ", "plant/north", credentials, ca, "9100");
  dialog().save.click();
  EXPECT_FALSE(dialog().visible());
  EXPECT_EQ(dialogs.count(), 0u);
  const auto& kept = store.user(keyPath()).strings;
  EXPECT_EQ(kept.at("Broker"), "mqtts://broker.site:8883");
  EXPECT_EQ(kept.at("Topic"), "plant/north");
  EXPECT_EQ(kept.at("Credentials"), credentials);
  EXPECT_EQ(kept.at("CaFile"), ca);
  EXPECT_EQ(kept.at("Metrics"), "9100");
  for (const auto& [name, value] : kept) EXPECT_EQ(value.find("s3cret"), std::string::npos) << name;
  EXPECT_TRUE(store.user(keyPath()).integers.empty());

  // Shown again as kept; Cancel leaves them.
  w().publish->click();
  EXPECT_EQ(dialog().box(TpublishDialog::kBroker).text(), "mqtts://broker.site:8883");
  EXPECT_EQ(dialog().box(TpublishDialog::kMetrics).text(), "9100");
  fill("mqtt://other", "", "", "", "");
  dialog().cancel.click();
  EXPECT_FALSE(dialog().visible());
  EXPECT_EQ(w().monitorPublish().options().mqttUrl, "mqtts://broker.site:8883");
  EXPECT_EQ(w().monitorPublish().options().metricsListen, "9100");

  // A program started again reads them.
  program_.reset();
  program_ = std::make_unique<Program>(services(kExe));
  program_->start();
  const TpublishOptions again = w().monitorPublish().options();
  EXPECT_EQ(again.mqttUrl, "mqtts://broker.site:8883");
  EXPECT_EQ(again.mqttTopic, "plant/north");
  EXPECT_EQ(again.mqttCredentials, credentials);
  EXPECT_EQ(again.mqttCaFile, ca);
  EXPECT_EQ(again.metricsListen, "9100");

  // Blank boxes turn publishing off again.
  w().publish->click();
  fill("", "", "", "", "");
  dialog().save.click();
  EXPECT_FALSE(publishesAnything(w().monitorPublish().options()));
}

TEST_F(PublishDialogTest, TheTopicHintNamesTheOpenProjectsDefault) {
  const fs::path project = dir_ / "North #2.Z70";
  writeFile(project, "[Program]\r\nProduct=PlantWave\r\nVersion=x\r\n[Project]\r\nGroup ID=12\r\n");
  dialogs.choose(project.string());
  w().projectLoad->click();
  w().publish->click();
  EXPECT_EQ(dialog().hint(TpublishDialog::kTopic).caption(), "Blank: z70/North _2");
}

}  // namespace
}  // namespace z70::test
