#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "radio/RadioTypes.h"

namespace z70 {

// xferClass of a configuration register.
inline constexpr int32_t xcStatus = 0;   // status only: configuration transfers skip it
inline constexpr int32_t xcConfig = 1;   // read and written by configuration transfers
inline constexpr int32_t xcBlocked = 2;  // a blocked frequency; transferred like xcConfig

// Register number of the identification pseudo entry; it is never sent to a radio.
inline constexpr int32_t identPseudoReg = -1;

struct TsRegEntry {
  int32_t regNo;      // number written after "ATS"; identPseudoReg for the pseudo entry
  int32_t parmNo;     // parameter number (ParmNumbers.h) the value is known by
  int32_t xferClass;  // xcStatus, xcConfig or xcBlocked
};

struct TmonRegEntry {
  int32_t regNo;
  int32_t parmNo;
};

namespace detail {

// Entry order is the order in which a transfer reads and writes the registers. The radio ID
// (register 1) comes before every other transferred register, since every later value of a
// transfer is filed under the ID it reported.
inline constexpr std::array<TsRegEntry, 42> pregsIoExpansion = {{
    {-1, -1, 1},   {1, 1, 1},     {0, 0, 1},     {2, 2, 1},     {3, 3, 1},     {4, 4, 1},
    {5, 5, 1},     {6, 6, 1},     {7, 7, 1},     {8, 8, 1},     {10, 10, 0},   {13, 13, 1},
    {15, 15, 1},   {16, 16, 0},   {17, 17, 0},   {20, 20, 1},   {21, 21, 1},   {22, 22, 1},
    {23, 23, 1},   {24, 24, 1},   {25, 25, 1},   {26, 26, 1},   {30, 30, 2},   {31, 31, 2},
    {32, 32, 2},   {33, 33, 2},   {34, 34, 2},   {35, 35, 2},   {36, 36, 2},   {37, 37, 2},
    {38, 38, 2},   {39, 39, 2},   {40, 40, 2},   {41, 41, 2},   {100, 100, 1}, {101, 101, 1},
    {102, 102, 1}, {110, 110, 1}, {111, 111, 1}, {112, 112, 1}, {113, 113, 1}, {114, 114, 1},
}};

// First-generation map: registers 5-8 hold what the others keep in 4-7, register 4 is a
// setting of its own (parameter 14) and register 12 is the master ID (parameter 8 elsewhere,
// kept as 12). Roaming (register 8) precedes the master ID, which the write exclusions rely on.
inline constexpr std::array<TsRegEntry, 33> pregsV1 = {{
    {-1, -1, 1}, {1, 1, 1},   {0, 0, 1},   {2, 2, 1},   {3, 3, 1},   {4, 14, 1},  {5, 4, 1},
    {6, 5, 1},   {7, 6, 1},   {8, 7, 1},   {10, 10, 0}, {12, 12, 1}, {13, 13, 1}, {15, 15, 1},
    {20, 20, 1}, {21, 21, 1}, {22, 22, 1}, {23, 23, 1}, {24, 24, 1}, {25, 25, 1}, {26, 26, 1},
    {30, 30, 2}, {31, 31, 2}, {32, 32, 2}, {33, 33, 2}, {34, 34, 2}, {35, 35, 2}, {36, 36, 2},
    {37, 37, 2}, {38, 38, 2}, {39, 39, 2}, {40, 40, 2}, {41, 41, 2},
}};

inline constexpr std::array<TmonRegEntry, 6> mregsAll = {{
    {1, 1},
    {8, 8},
    {10, 10},
    {12, 12},
    {16, 16},
    {17, 17},
}};

}  // namespace detail

// Configuration tables, indexed by TradioType. rtV2 is rtIoExpansion without the eight I/O
// expansion registers 100-114.
inline constexpr std::array<std::span<const TsRegEntry>, radioTypeCount> pregs = {
    std::span<const TsRegEntry>(detail::pregsIoExpansion),
    std::span<const TsRegEntry>(detail::pregsIoExpansion).first(34),
    std::span<const TsRegEntry>(detail::pregsV1),
};

// Monitor tables, indexed by TradioType; every entry is read.
inline constexpr std::array<std::span<const TmonRegEntry>, radioTypeCount> mregs = {
    std::span<const TmonRegEntry>(detail::mregsAll),
    std::span<const TmonRegEntry>(detail::mregsAll),
    std::span<const TmonRegEntry>(detail::mregsAll),
};

// The current register table of a transfer: one of pregs or mregs, chosen by setListPointer.
// A default-constructed table is empty (no transfer has chosen one yet).
class TregTable {
 public:
  constexpr TregTable() = default;
  static constexpr TregTable config(TradioType type) { return TregTable(type, pregs[type], {}); }
  static constexpr TregTable monitor(TradioType type) { return TregTable(type, {}, mregs[type]); }

  constexpr bool isMonitorTable() const { return !mon_.empty(); }
  constexpr bool isEmpty() const { return count() == 0; }
  // Type the table belongs to; -1 for the empty table.
  constexpr int32_t radioType() const { return type_; }

  constexpr int32_t count() const {
    return static_cast<int32_t>(isMonitorTable() ? mon_.size() : cfg_.size());
  }
  // The index must lie in [0, count()).
  constexpr int32_t regNo(int32_t index) const {
    return isMonitorTable() ? mon_[index].regNo : cfg_[index].regNo;
  }
  constexpr int32_t parmNo(int32_t index) const {
    return isMonitorTable() ? mon_[index].parmNo : cfg_[index].parmNo;
  }
  // Monitor entries have no class; they are all read, as configuration registers are.
  constexpr int32_t xferClass(int32_t index) const {
    return isMonitorTable() ? xcConfig : cfg_[index].xferClass;
  }

  friend constexpr bool operator==(const TregTable& a, const TregTable& b) {
    return a.type_ == b.type_ && a.cfg_.data() == b.cfg_.data() && a.cfg_.size() == b.cfg_.size() &&
           a.mon_.data() == b.mon_.data() && a.mon_.size() == b.mon_.size();
  }

 private:
  constexpr TregTable(int32_t type, std::span<const TsRegEntry> cfg,
                      std::span<const TmonRegEntry> mon)
      : type_(type), cfg_(cfg), mon_(mon) {}

  int32_t type_ = -1;
  std::span<const TsRegEntry> cfg_;
  std::span<const TmonRegEntry> mon_;
};

}  // namespace z70
