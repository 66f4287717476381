#pragma once
// The checker's findings as plain text lines a sysop can paste into a
// question: "ok", "note" (works, but worth knowing), "WARN" (works, but may
// not be what the sysop means) and "FAULT" (a run of the door would not work
// as the sysop means it to). Names and values from the home and the
// environment are printed with their control characters replaced.
#include <ostream>
#include <string>
#include <vector>

#include "platform/system/printable_text.h"

namespace quillbrook::home_check {

class CheckReport {
 public:
  explicit CheckReport(std::ostream& out) : out_(out) {}
  void Ok(const std::string& text) { Line("ok   ", text); }
  void Note(const std::string& text) { Line("note ", text); }
  void Warn(const std::string& text) {
    Line("WARN ", text);
    ++warnings_;
  }
  void Fault(const std::string& text) {
    Line("FAULT", text);
    ++faults_;
  }
  void Heading(const std::string& text) { out_ << PrintableText(text) << '\n'; }
  int Faults() const { return faults_; }
  int Warnings() const { return warnings_; }

  // A file the door opens for reading and writing that this user may not
  // write; the verdict names them all together.
  void NotWritable(const std::string& place) { notWritable_.push_back(place); }
  const std::vector<std::string>& NotWritableFiles() const { return notWritable_; }

 private:
  void Line(const char* mark, const std::string& text) { out_ << mark << ' ' << PrintableText(text) << '\n'; }
  std::ostream& out_;
  int faults_ = 0;
  int warnings_ = 0;
  std::vector<std::string> notWritable_;
};

}  // namespace quillbrook::home_check
