#include "platform/keyboard/key_decoder.h"

#include "platform/screen/cp437.h"
#include "platform/system/ascii.h"

namespace quillbrook {
namespace {

constexpr int kNoKeyNumber = 100000;  // larger than the number of any key

// The keys sent as sequences, with their BIOS scan codes plain and with
// Shift, Ctrl and Alt.
struct ExtendedKey {
  uint8_t plain, shift, ctrl, alt;
};

constexpr ExtendedKey kFunctionKeys[12] = {
    {59, 84, 94, 104},  {60, 85, 95, 105},   {61, 86, 96, 106},   {62, 87, 97, 107},
    {63, 88, 98, 108},  {64, 89, 99, 109},   {65, 90, 100, 110},  {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113},  {133, 135, 137, 139}, {134, 136, 138, 140},
};

// The cursor and editing keys keep their scan code with Shift, as on a PC's
// grey keys.
constexpr ExtendedKey kHome{71, 71, 119, 151};
constexpr ExtendedKey kUp{72, 72, 141, 152};
constexpr ExtendedKey kPageUp{73, 73, 132, 153};
constexpr ExtendedKey kLeft{75, 75, 115, 155};
constexpr ExtendedKey kRight{77, 77, 116, 157};
constexpr ExtendedKey kEnd{79, 79, 117, 159};
constexpr ExtendedKey kDown{80, 80, 145, 160};
constexpr ExtendedKey kPageDown{81, 81, 118, 161};
constexpr ExtendedKey kInsert{82, 82, 146, 162};
constexpr ExtendedKey kDelete{83, 83, 147, 163};

constexpr uint8_t kShiftTabScan = 15;
constexpr uint8_t kCtrlAtScan = 3;
constexpr uint8_t kBackspace = 0x08;

// Alt with a letter: the scan code of the letter's key.
constexpr uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

int AltScan(uint8_t byte) {
  if (byte >= 'a' && byte <= 'z') return kLetterScan[byte - 'a'];
  if (byte >= 'A' && byte <= 'Z') return kLetterScan[byte - 'A'];
  if (byte >= '1' && byte <= '9') return 120 + (byte - '1');
  if (byte == '0') return 129;
  if (byte == '-') return 130;
  if (byte == '=') return 131;
  return -1;
}

void AddExtended(KeyReads& out, uint8_t scan) {
  out.push_back(0);
  out.push_back(scan);
}

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl). A PC keyboard
// knows one modifier per key; Alt wins over Ctrl, Ctrl over Shift.
uint8_t WithModifier(const ExtendedKey& key, int modifier) {
  const int bits = modifier > 1 ? modifier - 1 : 0;
  if (bits & 2) return key.alt;
  if (bits & 4) return key.ctrl;
  if (bits & 1) return key.shift;
  return key.plain;
}

const ExtendedKey* TildeKey(int number) {
  switch (number) {
    case 1:
    case 7: return &kHome;
    case 2: return &kInsert;
    case 3: return &kDelete;
    case 4:
    case 8: return &kEnd;
    case 5: return &kPageUp;
    case 6: return &kPageDown;
    case 11: case 12: case 13: case 14: case 15: return &kFunctionKeys[number - 11];
    case 17: case 18: case 19: case 20: case 21: return &kFunctionKeys[number - 12];
    case 23: case 24: return &kFunctionKeys[number - 13];
    default: return nullptr;
  }
}

// The final letter of a cursor key (CSI and SS3 forms alike), or of xterm's
// F1 to F4.
const ExtendedKey* LetterKey(uint8_t final) {
  switch (final) {
    case 'A': return &kUp;
    case 'B': return &kDown;
    case 'C': return &kRight;
    case 'D': return &kLeft;
    case 'H': return &kHome;
    case 'F': return &kEnd;
    case 'P': case 'Q': case 'R': case 'S': return &kFunctionKeys[final - 'P'];
    default: return nullptr;
  }
}

}  // namespace

void KeyDecoder::Reset() {
  length_ = 0;
  utf8Remaining_ = 0;
}

void KeyDecoder::Feed(uint8_t byte, KeyReads& out) {
  if (utf8Remaining_ > 0) {
    FeedUtf8(byte, out);
  } else if (length_ > 0) {
    FeedEscape(byte, out);
  } else {
    FeedPlain(byte, out);
  }
}

void KeyDecoder::FeedPlain(uint8_t byte, KeyReads& out) {
  if (byte == kEscape) {
    pending_[0] = byte;
    length_ = 1;
  } else if (byte == 0x7F) {
    out.push_back(kBackspace);  // what a terminal's Backspace key sends
  } else if (byte == 0x00) {
    AddExtended(out, kCtrlAtScan);
  } else if (byte < 0x80) {
    out.push_back(byte);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    utf8Remaining_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    utf8Code_ = byte & (0x3F >> utf8Remaining_);
  }
  // any other byte above 7Fh begins no character and is dropped
}

void KeyDecoder::FeedUtf8(uint8_t byte, KeyReads& out) {
  if ((byte & 0xC0) != 0x80) {
    utf8Remaining_ = 0;  // the character broke off: this byte starts afresh
    Feed(byte, out);
    return;
  }
  utf8Code_ = (utf8Code_ << 6) | (byte & 0x3F);
  if (--utf8Remaining_ > 0) return;
  const int character = UnicodeToCp437(utf8Code_);
  if (character >= 0) out.push_back(static_cast<uint8_t>(character));
}

void KeyDecoder::FeedEscape(uint8_t byte, KeyReads& out) {
  pending_[length_++] = byte;
  if (length_ == 2) {
    if (byte == '[' || byte == 'O') return;
    length_ = 0;
    const int scan = AltScan(byte);
    if (scan >= 0) {
      AddExtended(out, static_cast<uint8_t>(scan));
    } else {
      out.push_back(kEscape);  // Esc, then the next key on its own
      Feed(byte, out);
    }
    return;
  }
  if (pending_[1] == 'O') {
    length_ = 0;
    if (byte >= 0x40 && byte <= 0x7E) {
      FinishSs3(byte, out);
    } else {
      AddExtended(out, static_cast<uint8_t>(AltScan('O')));
      Feed(byte, out);
    }
    return;
  }
  // The Linux console's F1 to F5: ESC [ [ A to E.
  if (length_ == 3 && byte == '[') return;
  if (pending_[2] == '[') {
    length_ = 0;
    if (byte >= 'A' && byte <= 'E') AddExtended(out, kFunctionKeys[byte - 'A'].plain);
    return;
  }
  if (byte >= 0x40 && byte <= 0x7E) {
    FinishCsi(out);
    length_ = 0;
  } else if (byte < 0x20 || byte > 0x3F || length_ == kMaxSequence) {
    // Not a key sequence: forget it; a control byte still counts as typed.
    length_ = 0;
    if (byte < 0x20 || byte > 0x7E) Feed(byte, out);
  }
}

void KeyDecoder::FinishSs3(uint8_t final, KeyReads& out) {
  const ExtendedKey* key = LetterKey(final);
  if (key != nullptr) AddExtended(out, key->plain);
}

void KeyDecoder::FinishCsi(KeyReads& out) {
  // Parameters between "[" and the final byte: at most two numbers.
  int numbers[2] = {0, 0};
  int count = 0;
  for (size_t i = 2; i + 1 < length_; ++i) {
    const uint8_t byte = pending_[i];
    if (byte == ';') {
      if (++count > 1) return;
    } else if (byte >= '0' && byte <= '9') {
      // No key has a number past a few digits; a longer one must not overflow.
      if (numbers[count] < kNoKeyNumber) numbers[count] = numbers[count] * 10 + (byte - '0');
    } else {
      return;  // private markers and intermediates belong to no key
    }
  }
  const uint8_t final = pending_[length_ - 1];
  const int modifier = numbers[1];
  if (final == 'Z' && length_ == 3) {
    AddExtended(out, kShiftTabScan);
    return;
  }
  const ExtendedKey* key = final == '~' ? TildeKey(numbers[0]) : LetterKey(final);
  if (key == nullptr) return;
  if (final != '~' && numbers[0] > 1) return;  // a letter key has no number but its modifier's 1
  AddExtended(out, WithModifier(*key, modifier));
}

void KeyDecoder::Expire(KeyReads& out) {
  utf8Remaining_ = 0;
  if (length_ == 1) {
    out.push_back(kEscape);
  } else if (length_ == 2 && pending_[1] == '[') {
    out.push_back(kEscape);
    out.push_back('[');
  } else if (length_ == 2) {
    AddExtended(out, static_cast<uint8_t>(AltScan('O')));
  }
  length_ = 0;
}

}  // namespace quillbrook
