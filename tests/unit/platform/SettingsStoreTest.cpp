/*
 * Covers the settings store kept in memory: user keys can be created and written, machine keys
 * only read. A key is opened by path, and a later opening of the same path sees what was written
 * before.
 */
#include <gtest/gtest.h>

#include "platform/SettingsStore.h"

using namespace z70;

TEST(MemorySettingsStore, AbsentIntegerFailsAbsentStringIsEmpty) {
  MemorySettingsStore store;
  // The flag false means do not create, so the key is null until a call with true makes it.
  EXPECT_EQ(store.openUserKey("\\Software\\Maker\\Product", false), nullptr);
  auto key = store.openUserKey("\\Software\\Maker\\Product", true);
  ASSERT_NE(key, nullptr);
  EXPECT_FALSE(key->readInteger("projectW").has_value());
  EXPECT_EQ(key->readString("gpName"), "");
  EXPECT_TRUE(key->writeInteger("projectW", 800));
  EXPECT_EQ(key->readInteger("projectW").value(), 800);
  EXPECT_TRUE(key->writeString("gpName", "North field"));
  // Other letter case and a trailing backslash still lead to the same key.
  EXPECT_EQ(store.openUserKey("\\software\\maker\\product\\", false)->readString("gpName"),
            "North field");
}

TEST(MemorySettingsStore, MachineRootIsReadOnly) {
  MemorySettingsStore store;
  EXPECT_EQ(store.openMachineKey("\\Software\\Maker\\Product"), nullptr);
  store.machine("\\Software\\Maker\\Product").strings["LogPath"] = "/var/log/z70";
  auto key = store.openMachineKey("\\Software\\Maker\\Product");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->readString("LogPath"), "/var/log/z70");
  EXPECT_FALSE(key->writeString("LogPath", "/tmp"));
  EXPECT_EQ(key->readString("LogPath"), "/var/log/z70");
}
