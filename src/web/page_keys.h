#pragma once
// The keys a page sends, as the monitor's keys for the door. A page sends
// each key as the bytes an xterm sends for it, so that the terminal
// monitor's decoder reads them, and a page can type no key that the
// terminal monitor cannot.
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard/key_decoder.h"

namespace quillbrook {

// The largest message a page may send: a few keys' sequences.
constexpr size_t kMaxPageMessage = 256;

// The keys of one message, each a character or 0 and a scan code. The
// message is whole keys: a lone ESC at its end is the Esc key. Ctrl-],
// which detaches a terminal monitor, is no key of the door's.
std::vector<std::string> KeysFromPage(std::string_view message);

}  // namespace quillbrook
