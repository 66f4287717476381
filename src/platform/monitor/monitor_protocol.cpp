/*
 * Turns screens, node status and identity into bytes and back, and splits an incoming stream into
 * messages. A stream opens with a greeting; after it each message is a type byte, a 16-bit length
 * and the payload. The encoders for screen, status and identity build the payload alone, and
 * AppendMessage puts the header before it. MessageParser checks framing and size only, so a
 * payload it delivers still has to pass the matching decoder.
 */
#include "platform/monitor/monitor_protocol.h"

namespace quillbrook::monitor_wire {

namespace {

// The low byte goes first: 1000 is 03E8h and leaves as E8h, 03h.
void AppendWord(std::string& out, uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

// Where char is signed, a byte such as E8h would widen to a negative number and spoil the word
// WordAt puts together; the cast prevents that.
uint8_t ByteAt(std::string_view bytes, size_t offset) { return static_cast<uint8_t>(bytes[offset]); }

uint16_t WordAt(std::string_view bytes, size_t offset) {
  return static_cast<uint16_t>(ByteAt(bytes, offset) | ByteAt(bytes, offset + 1) << 8);
}

bool IsRowCount(int rows) { return rows == 25 || rows == 43 || rows == 50; }

}  // namespace

// No value means that the type is not valid in this direction, which the parser takes as
// malformed. A zero is different: the type is valid but carries no payload.
std::optional<size_t> MaxPayload(Direction direction, uint8_t type) {
  if (direction == Direction::kMonitorToDoor) {
    if (type == kKey) return 2;
    return std::nullopt;
  }
  switch (type) {
    case kScreen: return kMaxScreenPayload;
    case kBell: return 0;
    case kStatus: return 8 + kMaxCallerName;
    case kEnded: return 1;
    case kRefused: return kMaxRefusalText;
    case kIdentity: return 1 + kMaxBoardName + kMaxHomeText;
    default: return std::nullopt;
  }
}

std::string EncodeGreeting(uint8_t detail, uint8_t version) {
  std::string greeting(kMagic);
  greeting += static_cast<char>(version);
  greeting += static_cast<char>(detail);
  return greeting;
}

// The length field has 16 bits, so a payload must not exceed 65535 bytes.
void AppendMessage(std::string& out, uint8_t type, std::string_view payload) {
  out += static_cast<char>(type);
  AppendWord(out, static_cast<uint16_t>(payload.size()));
  out.append(payload);
}

// Failure is final: every later Feed returns kMalformed, whatever the first reason was.
MessageParser::Result MessageParser::Fail(Result why) {
  state_ = State::kFailed;
  return why;
}

MessageParser::Result MessageParser::StartPayload() {
  // Checked before any payload byte is stored, so the peer's length cannot make the message grow
  // past the limit for its type.
  if (length_ > maxLength_) return Fail(Result::kMalformed);
  if (length_ > 0) {
    state_ = State::kPayload;
    return Result::kMore;
  }
  // An empty payload completes the message here, as no further byte belongs to it.
  state_ = State::kType;
  return Result::kMessage;
}

MessageParser::Result MessageParser::Feed(uint8_t byte) {
  switch (state_) {
    case State::kGreeting:
      greetingBytes_[greetingLength_++] = byte;
      // The magic is checked as it comes, so a stranger fails at once; the
      // version is judged by whoever reads the greeting.
      if (greetingLength_ <= kMagic.size() &&
          byte != static_cast<uint8_t>(kMagic[greetingLength_ - 1])) {
        return Fail(Result::kBadGreeting);
      }
      if (greetingLength_ < kGreetingSize) return Result::kMore;
      greeting_ = {greetingBytes_[4], greetingBytes_[5]};
      state_ = State::kType;
      return Result::kGreeting;
    case State::kType: {
      const std::optional<size_t> max = MaxPayload(direction_, byte);
      if (!max) return Fail(Result::kMalformed);
      message_.type = byte;
      // The previous message stays readable until the next type byte arrives here; a caller that
      // needs it longer must copy it.
      message_.payload.clear();
      maxLength_ = *max;
      state_ = State::kLengthLow;
      return Result::kMore;
    }
    case State::kLengthLow:
      length_ = byte;
      state_ = State::kLengthHigh;
      return Result::kMore;
    case State::kLengthHigh:
      // E8h followed by 03h gives 0E8h + 300h, or 1000.
      length_ |= static_cast<size_t>(byte) << 8;
      return StartPayload();
    case State::kPayload:
      message_.payload += static_cast<char>(byte);
      if (message_.payload.size() < length_) return Result::kMore;
      state_ = State::kType;
      return Result::kMessage;
    case State::kFailed: break;
  }
  return Result::kMalformed;
}

std::string EncodeScreen(const TextScreen& screen) {
  std::string payload;
  payload.reserve(kScreenHeaderSize + TextScreen::kColumns * screen.Rows() * 2);
  payload += static_cast<char>(screen.Rows());
  payload += static_cast<char>(screen.CursorScreenColumn());
  payload += static_cast<char>(screen.CursorScreenRow());
  payload += static_cast<char>(screen.CursorStart());
  payload += static_cast<char>(screen.CursorEnd());
  // Screen positions count from 1, and cells go out row by row from the left, the order in which
  // DecodeScreen fills its array.
  for (int row = 1; row <= screen.Rows(); ++row) {
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      const Cell& cell = screen.At(column, row);
      payload += static_cast<char>(cell.character);
      payload += static_cast<char>(cell.attribute);
    }
  }
  return payload;
}

std::optional<ScreenImage> DecodeScreen(std::string_view payload) {
  if (payload.size() < kScreenHeaderSize) return std::nullopt;
  ScreenImage image;
  image.rows = ByteAt(payload, 0);
  image.cursorColumn = ByteAt(payload, 1);
  image.cursorRow = ByteAt(payload, 2);
  image.cursorStart = ByteAt(payload, 3);
  image.cursorEnd = ByteAt(payload, 4);
  // The row count is checked first, then the exact size it calls for, so the loop below reads no
  // byte past the payload.
  if (!IsRowCount(image.rows) ||
      payload.size() != kScreenHeaderSize + TextScreen::kColumns * image.rows * 2 ||
      image.cursorColumn < 1 || image.cursorColumn > TextScreen::kColumns ||
      image.cursorRow < 1 || image.cursorRow > image.rows) {
    return std::nullopt;
  }
  for (size_t i = 0; i < static_cast<size_t>(TextScreen::kColumns * image.rows); ++i) {
    image.cells[i] = Cell{ByteAt(payload, kScreenHeaderSize + 2 * i),
                          ByteAt(payload, kScreenHeaderSize + 2 * i + 1)};
  }
  return image;
}

std::string_view ActivityText(Activity activity) {
  switch (activity) {
    case Activity::kReport: return "report";
    case Activity::kWaitingForKey: return "waiting for a key";
    case Activity::kRunningProgram: return "running a program";
  }
  return "?";
}

// node, minutes left (signed 16 bits), activity, seconds in it (32 bits),
// then the caller's name to the end.
std::string EncodeStatus(const NodeStatus& status) {
  std::string payload;
  payload += static_cast<char>(status.node);
  // Negative minutes travel as two's complement: -5 goes out as FFFBh, and the int16_t cast in
  // DecodeStatus brings back -5.
  AppendWord(payload, static_cast<uint16_t>(static_cast<int16_t>(status.minutesLeft)));
  payload += static_cast<char>(status.activity);
  // The low word goes first: 70000 seconds is 11170h, sent as 1170h and then 1.
  AppendWord(payload, static_cast<uint16_t>(status.secondsInActivity & 0xFFFF));
  AppendWord(payload, static_cast<uint16_t>(status.secondsInActivity >> 16));
  payload += status.caller.substr(0, kMaxCallerName);
  return payload;
}

std::optional<NodeStatus> DecodeStatus(std::string_view payload) {
  // One byte for the node, two for the minutes, one for the activity and four for the seconds;
  // MaxPayload counts the same 8.
  constexpr size_t kFixed = 8;
  if (payload.size() < kFixed || payload.size() > kFixed + kMaxCallerName) return std::nullopt;
  NodeStatus status;
  status.node = ByteAt(payload, 0);
  status.minutesLeft = static_cast<int16_t>(WordAt(payload, 1));
  const uint8_t activity = ByteAt(payload, 3);
  // The activity is tested as a plain number before the cast, so no value beyond the last known
  // one enters the enum.
  if (status.node > 9 || activity > static_cast<uint8_t>(Activity::kRunningProgram)) return std::nullopt;
  status.activity = static_cast<Activity>(activity);
  status.secondsInActivity = WordAt(payload, 4) | static_cast<uint32_t>(WordAt(payload, 6)) << 16;
  status.caller = std::string(payload.substr(kFixed));
  return status;
}

std::string EncodeIdentity(const NodeStatus& status) {
  // The name is cut before its size is written, so the size byte matches what follows; the home
  // text needs none, as it runs to the end.
  const std::string board = status.board.substr(0, kMaxBoardName);
  std::string payload(1, static_cast<char>(board.size()));
  payload += board;
  payload += status.home.substr(0, kMaxHomeText);
  return payload;
}

bool DecodeIdentity(std::string_view payload, NodeStatus& status) {
  if (payload.empty() || payload.size() > 1 + kMaxBoardName + kMaxHomeText) return false;
  const size_t boardSize = ByteAt(payload, 0);
  // The first test keeps the subtraction in the second from wrapping: a size byte of 5 in a 4-byte
  // payload is refused because 6 exceeds 4. The status is changed only after both have passed.
  if (1 + boardSize > payload.size() || payload.size() - 1 - boardSize > kMaxHomeText) return false;
  status.board = std::string(payload.substr(1, boardSize));
  status.home = std::string(payload.substr(1 + boardSize));
  return true;
}

}  // namespace quillbrook::monitor_wire
