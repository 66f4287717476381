#include "door/local_message.h"

#include <string>


namespace quillbrook {

void WriteLocalMessage(LocalConsole& local, std::string_view text) { local.WritePlain(text); }

// A name or a value from the BBS may hold control characters: standard
// error shows them as stand-ins, and the line stays one line.
void TellSysop(ErrorOutput& errors, std::string_view line) {
  errors.WriteLine("quillbrook: " + std::string(line));
}

}  // namespace quillbrook
