#include "platform/system/error_output_linux.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace quillbrook {

// A closed or broken standard error loses the line; nothing else can be done
// with it.
void StandardErrorOutput::WriteLine(std::string_view line) {
  const std::string text = std::string(line) + "\n";
  for (size_t done = 0; done < text.size();) {
    ssize_t put = write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += static_cast<size_t>(put);
  }
}

}  // namespace quillbrook
