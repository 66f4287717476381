#pragma once
// The two ways the door ends from deep inside: an exit code chosen on purpose,
// or a run-time error with the number DOS would have given. Both travel up to
// the one exit path in call/exit.cpp, which runs the exit handling once.
#include <cstdint>
#include <exception>

namespace quillbrook {

struct ProgramEnd : std::exception {
  explicit ProgramEnd(int code) : exitCode(code) {}
  int exitCode;
  const char* what() const noexcept override { return "program end"; }
};

struct RunTimeError : std::exception {
  explicit RunTimeError(uint8_t errorNumber, uintptr_t where = 0)
      : number(errorNumber), location(where) {}
  uint8_t number;
  uintptr_t location;  // offset from the program's load address; 0 when unknown
  const char* what() const noexcept override { return "run-time error"; }
};

// DOS error numbers the file layer raises.
namespace dos_error {
constexpr uint8_t kFileNotFound = 2;
constexpr uint8_t kPathNotFound = 3;
constexpr uint8_t kTooManyOpenFiles = 4;
constexpr uint8_t kAccessDenied = 5;
constexpr uint8_t kBadHandle = 6;
constexpr uint8_t kReadPastEnd = 100;
constexpr uint8_t kWriteError = 101;
}  // namespace dos_error

// Throws one end and catches it. The first exception a process throws maps
// the unwinder's code and tables and binds its symbols (about a tenth of a
// millisecond); done at the start, where nobody waits, it spares the end of
// the call, which travels as an exception, that cost at the moment the BBS
// waits for the door.
void PrepareEndings();

// Raises a run-time error carrying the caller's return address, so the error
// line can name where it happened.
[[noreturn]] void RaiseRunTimeError(uint8_t number);

}  // namespace quillbrook
