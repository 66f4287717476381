#pragma once
// The caller as the BBS's drop file tells of them, read once at start-up by
// the records module (records/bbs_records). During the call the door changes
// only what the sysop console may change (the security level, Kill User and
// Vip) and keeps the time in CallTime; the write-back at the end puts those
// into the drop file.
#include <array>
#include <cstdint>
#include <string>

#include "records/conference_entry.h"

namespace quillbrook {

// The line the BBS took the call on.
struct CallerLine {
  uint8_t comPort = 0;     // 1..8 for COM1..COM8
  uint8_t driverType = 0;  // how the BBS drives the port; 3 is a FOSSIL driver
  int32_t baudRate = 0;
  int32_t lockRate = 0;
};

struct Caller {
  std::string name, location, phoneNumber;
  std::string lastTimeOn, lastDateOn, firstDateOn, birthDate, comment;
  uint16_t securityLevel = 0;
  uint16_t timesCalled = 0;
  uint16_t messagesPosted = 0, messagesReceived = 0;
  uint16_t lastConference = 0;
  uint8_t activeConference = 0;
  std::array<bool, kConferenceCount + 1> conferences{};  // joined, by conference number
  uint16_t uploadCount = 0, downloadCount = 0;
  int32_t uploadBytes = 0, downloadBytes = 0, dailyDownloadBytes = 0;
  int32_t uploadWeek = 0, downloadWeek = 0, uploadMonth = 0, downloadMonth = 0;
  uint16_t topUploadCps = 0, topDownloadCps = 0;
  int32_t byteCredit = 0;
  uint16_t fileCredit = 0;
  uint16_t ratio = 0;
  uint16_t ratioType = 0;     // files and bytes, files only, bytes only, disabled
  uint16_t timePerDay = 0;    // minutes
  uint16_t pageLength = 0;    // lines of the caller's screen; 0 for no More prompt
  uint16_t computerType = 0;  // an index into the board's computer type names
  // On when not 0. The byte stays as the BBS wrote it until the sysop sets
  // the flag, so that a flag the door left is never written back changed.
  uint8_t killUser = 0, vip = 0;
  bool chat = false;
  bool ansi = false;
  bool localCall = false;
  uint8_t node = 0;         // the BBS's node of the call, whatever -N says
  int16_t minutesLeft = 0;  // when the door started; CallTime keeps the time from there
  CallerLine line;
};

}  // namespace quillbrook
