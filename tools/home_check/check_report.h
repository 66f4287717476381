#pragma once
// The checker's findings as plain text lines a sysop can paste into a
// question: "ok", "note" (works, but worth knowing) and "FAULT" (a run of the
// door would not work as the sysop means it to).
#include <ostream>
#include <string>

namespace quillbrook::home_check {

class CheckReport {
 public:
  explicit CheckReport(std::ostream& out) : out_(out) {}
  void Ok(const std::string& text) { Line("ok   ", text); }
  void Note(const std::string& text) { Line("note ", text); }
  void Fault(const std::string& text) {
    Line("FAULT", text);
    ++faults_;
  }
  void Heading(const std::string& text) { out_ << text << '\n'; }
  int Faults() const { return faults_; }

 private:
  void Line(const char* mark, const std::string& text) { out_ << mark << ' ' << text << '\n'; }
  std::ostream& out_;
  int faults_ = 0;
};

}  // namespace quillbrook::home_check
