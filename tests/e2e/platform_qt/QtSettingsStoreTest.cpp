/*
 * Runs the settings store on two temporary folders, one for user keys and one for machine keys,
 * writing values through one key object and reading them back through another.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/qt/QtSettingsStore.h"

using namespace z70;

TEST(QtSettingsStore, UserKeyRoundTripInTempFolder) {
  QTemporaryDir user, system;
  qt::QtSettingsStore store(user.path(), system.path());
  const std::string path = "\\Software\\VorMesh\\Z70 Configurator";
  // Must come before the creating open below: without the create flag, a key not yet stored gives
  // null.
  EXPECT_EQ(store.openUserKey(path, false), nullptr);
  {
    auto key = store.openUserKey(path, true);
    ASSERT_NE(key, nullptr);
    EXPECT_FALSE(key->readInteger("projectW").has_value());
    EXPECT_EQ(key->readString("file1"), "");
    EXPECT_TRUE(key->writeInteger("projectW", 812));
    // The two leading blanks are part of the value and must survive the round trip.
    EXPECT_TRUE(key->writeString("Baud rate", "  9600"));
  }
  EXPECT_TRUE(store.fileFor(path, true).startsWith(user.path()));
  auto again = store.openUserKey(path, false);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->readInteger("projectW").value(), 812);
  EXPECT_EQ(again->readString("Baud rate"), "  9600");
}

TEST(QtSettingsStore, MachineKeyIsReadOnly) {
  QTemporaryDir user, system;
  qt::QtSettingsStore store(user.path(), system.path());
  const std::string path = "\\Software\\Maker\\Product";
  EXPECT_EQ(store.openMachineKey(path), nullptr);
  {
    // The folders are swapped, so this writer's user key lands where the first store looks for
    // machine keys.
    qt::QtSettingsStore writer(system.path(), user.path());
    writer.openUserKey(path, true)->writeString("LogPath", "/srv/logs");
  }
  auto key = store.openMachineKey(path);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->readString("LogPath"), "/srv/logs");
  EXPECT_FALSE(key->writeString("LogPath", "/tmp"));
}
