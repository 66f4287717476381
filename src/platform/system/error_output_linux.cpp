#include "platform/system/error_output_linux.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace quillbrook {

// A closed or broken standard error loses the line; nothing else can be done
// with it. The line goes out in one write where the descriptor takes it
// whole, so that lines of doors sharing one log do not interleave.
void StandardErrorOutput::WriteLine(std::string_view line) {
  if (fd_ < 0) return;
  const std::string text = std::string(line) + "\n";
  for (size_t done = 0; done < text.size();) {
    ssize_t put = write(fd_, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += static_cast<size_t>(put);
  }
}

}  // namespace quillbrook
