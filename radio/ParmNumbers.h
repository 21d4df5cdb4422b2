#pragma once

#include <cstdint>

namespace z70 {

// Parameter numbers: how a register value is known between the monitor thread, the parameter
// panel and the project. They follow the register map of rtIoExpansion and rtV2; rtV1 radios
// translate their own register numbers into these through their configuration table.

inline constexpr int32_t pnIdentification = -1;  // pseudo register: the identified TradioType
inline constexpr int32_t pnGroupID = 0;          // shared by all radios of a group
inline constexpr int32_t pnRadioID = 1;          // unique within the group
inline constexpr int32_t pnSecurityID = 2;       // the group's security code
inline constexpr int32_t pnRadioMode = 3;        // "M" master, "S" slave, "R" repeater
inline constexpr int32_t pnRepeaters = 4;        // "Y"/"N": repeaters present in the group
inline constexpr int32_t pnReTXBroadcasts = 5;   // "Y"/"N": master retransmits broadcasts
inline constexpr int32_t pnRfBand = 6;           // "1" to "4"
inline constexpr int32_t pnRoaming = 7;          // "Y" any master/repeater, "N" bound to pnMasterID
inline constexpr int32_t pnMasterID = 8;         // master the radio is bound to
inline constexpr int32_t pnRssi = 10;            // status: signal strength (isNoRssiReading)
// rtV1: the configured master ID; other types: status, the radio currently attached to
// (above 253 names no radio), read only while monitoring.
inline constexpr int32_t pnAttachedMaster = 12;
inline constexpr int32_t pnRetries = 13;        // retries before a frame is discarded
inline constexpr int32_t pnV1Register4 = 14;    // rtV1 only; always written as "N"
inline constexpr int32_t pnFlushTime = 15;      // tenths of a second, 0-65530
inline constexpr int32_t pnSupplyVoltage = 16;  // status, volts
inline constexpr int32_t pnTemperature = 17;    // status, degrees Celsius
inline constexpr int32_t pnBaudRate = 20;       // serial port baud rate
inline constexpr int32_t pnDataBits = 21;       // "7" or "8"
inline constexpr int32_t pnStopBits = 22;       // "1" or "2"
inline constexpr int32_t pnParity = 23;         // "N", "E" or "O"
inline constexpr int32_t pnHandShaking = 24;    // "N"/"H"; rtV1 "0"/"1"
inline constexpr int32_t pnProtocol = 25;       // auto-routing: "0" off, "1" MODBUS RTU, "2" DF1
inline constexpr int32_t pnBufferMode = 26;     // "C"/"P"; rtV1 "0"/"1"
inline constexpr int32_t pnBlockedFirst = 30;   // blocked frequencies 1 to 12, in 100 kHz units
inline constexpr int32_t pnBlockedLast = 41;
inline constexpr int32_t blockedFrequencyCount = pnBlockedLast - pnBlockedFirst + 1;
// rtIoExpansion only:
inline constexpr int32_t pnEmulationMode = 100;  // "0" none, "1" I/O, "2" Modicon, "3" AB PLC
inline constexpr int32_t pnPlcAddress = 101;
inline constexpr int32_t pnMainSerialPort = 102;  // "232", "485" or "422"
inline constexpr int32_t pnSleepMode = 110;       // "0" off, "1" wake on PLC poll, "2" programmable
inline constexpr int32_t pnCurrentTime = 111;     // "hh:mm"
inline constexpr int32_t pnStartTime = 112;       // "hh:mm", 24-hour clock
inline constexpr int32_t pnOnTimer = 113;         // seconds on after wake-up
inline constexpr int32_t pnOffTimer = 114;        // seconds asleep

constexpr bool isBlockedFrequencyParm(int32_t parmNo) {
  return parmNo >= pnBlockedFirst && parmNo <= pnBlockedLast;
}

// The parameters the project keeps for each radio, in the radio's section: outside cfgLocal
// what a radio reports of them is filed there (radio mode and the master ID by their own
// rules), and the panel shows them only for the radio it shows.
inline constexpr int32_t kKeptPerRadio[] = {
    pnRadioMode, pnRoaming,    pnMasterID,      pnAttachedMaster, pnRetries,
    pnBaudRate,  pnDataBits,   pnStopBits,      pnParity,         pnHandShaking,
    pnProtocol,  pnBufferMode, pnEmulationMode, pnPlcAddress,     pnMainSerialPort,
    pnSleepMode, pnStartTime,  pnOnTimer,       pnOffTimer};

constexpr bool keptPerRadio(int32_t parmNo) {
  for (int32_t kept : kKeptPerRadio)
    if (kept == parmNo) return true;
  return false;
}

}  // namespace z70
