#pragma once
// The node monitor's wire protocol, spoken on the door's Unix socket.
//
// Each side opens with a greeting of fixed bytes: "QBMN", then a protocol
// version, then (door) the node digit or (monitor) what it comes for. The
// monitor greets first with the version it speaks; the door answers with the
// same version when it speaks it too, so a monitor of version 1 is served as
// it always was. Framed messages follow: a type byte, a 16-bit little-endian
// payload length, the payload. Each type has a largest payload; anything else
// is malformed and closes the connection.
//
// From version 2 on, a listing gets the node's status and then its identity
// (board and home); an attached monitor gets both before the first screen.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/screen/text_screen.h"

namespace quillbrook::monitor_wire {

constexpr uint8_t kVersion = 2;
constexpr uint8_t kOldestVersion = 1;  // the oldest a door still serves
constexpr std::string_view kMagic = "QBMN";
constexpr size_t kGreetingSize = 6;  // magic, version, node digit or purpose

// What a monitor comes for, the last byte of its greeting.
constexpr uint8_t kPurposeAttach = 'A';
constexpr uint8_t kPurposeList = 'L';

// Door to monitor.
constexpr uint8_t kScreen = 'S';   // the whole screen (ScreenImage)
constexpr uint8_t kBell = 'B';     // empty
constexpr uint8_t kStatus = 'N';   // NodeStatus, for the listing
constexpr uint8_t kEnded = 'E';    // one byte: the door's exit code
constexpr uint8_t kRefused = 'R';  // why, as text
constexpr uint8_t kIdentity = 'I'; // board and home (version 2 on), after the status
// Monitor to door.
constexpr uint8_t kKey = 'K';  // one key as the keyboard reads it: a character, or 0 and a scan code

constexpr size_t kMaxRefusalText = 200;
constexpr size_t kMaxCallerName = 64;
constexpr size_t kMaxBoardName = 255;
constexpr size_t kMaxHomeText = 4096;
constexpr size_t kScreenHeaderSize = 5;
constexpr size_t kMaxScreenPayload = kScreenHeaderSize + TextScreen::kColumns * TextScreen::kMaxRows * 2;

enum class Direction { kDoorToMonitor, kMonitorToDoor };

// The largest payload of a message type in one direction; nullopt for a
// type that direction never carries.
std::optional<size_t> MaxPayload(Direction direction, uint8_t type);

struct Greeting {
  uint8_t version = 0;
  uint8_t detail = 0;  // the node digit from a door, the purpose from a monitor
};
std::string EncodeGreeting(uint8_t detail, uint8_t version = kVersion);

struct Message {
  uint8_t type = 0;
  std::string payload;
};
void AppendMessage(std::string& out, uint8_t type, std::string_view payload);

// Fed the bytes one side receives, one at a time: first the greeting, then
// messages. A byte that cannot follow makes it fail for good.
class MessageParser {
 public:
  enum class Result { kMore, kGreeting, kMessage, kBadGreeting, kMalformed };

  explicit MessageParser(Direction incoming) : direction_(incoming) {}
  Result Feed(uint8_t byte);
  // Valid after kGreeting and kMessage, until the next Feed.
  const Greeting& greeting() const { return greeting_; }
  const Message& message() const { return message_; }
  bool Failed() const { return state_ == State::kFailed; }

 private:
  enum class State { kGreeting, kType, kLengthLow, kLengthHigh, kPayload, kFailed };
  Result Fail(Result why);
  Result StartPayload();

  Direction direction_;
  State state_ = State::kGreeting;
  std::array<uint8_t, kGreetingSize> greetingBytes_{};
  size_t greetingLength_ = 0;
  Greeting greeting_;
  Message message_;
  size_t length_ = 0;
  size_t maxLength_ = 0;
};

// A screen as it travels: its rows, the cursor in screen positions and its
// shape, and every cell of the rows.
struct ScreenImage {
  int rows = 25;
  int cursorColumn = 1, cursorRow = 1;
  uint8_t cursorStart = 6, cursorEnd = 7;
  std::array<Cell, TextScreen::kColumns * TextScreen::kMaxRows> cells{};
};
std::string EncodeScreen(const TextScreen& screen);
// nullopt when the payload does not describe a screen.
std::optional<ScreenImage> DecodeScreen(std::string_view payload);

// What the listing shows of a node.
enum class Activity : uint8_t { kReport = 0, kWaitingForKey = 1, kRunningProgram = 2 };
std::string_view ActivityText(Activity activity);

struct NodeStatus {
  int node = 0;
  std::string caller;
  int minutesLeft = 0;
  Activity activity = Activity::kReport;
  uint32_t secondsInActivity = 0;
  // Which door this is: the BBS's name and the host path of its home.
  std::string board;
  std::string home;
  bool answered = true;  // false: the node's socket accepts, its door does not answer
  std::string refusal;   // what the door said when it refused a listing
};
std::string EncodeStatus(const NodeStatus& status);
std::optional<NodeStatus> DecodeStatus(std::string_view payload);
// The identity's payload: the board's length byte and text, then the home
// to the end. Decoding fills board and home; false when it is no identity.
std::string EncodeIdentity(const NodeStatus& status);
bool DecodeIdentity(std::string_view payload, NodeStatus& status);

}  // namespace quillbrook::monitor_wire
