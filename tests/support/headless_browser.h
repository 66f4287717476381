#pragma once
// Debian's Chromium, headless, driven through its DevTools protocol on a
// pipe (--remote-debugging-pipe): JSON messages ended by NUL bytes on
// descriptors 3 and 4 of the browser. No network is used, the profile is a
// fresh directory removed at the end, and every page is a tab of its own.
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace quillbrook::testing {

// What a picture shows: its pixels brighter than half (lit), and how many
// of the 64 colours of two bits a channel they take.
struct PictureCount {
  bool read = false;
  int lit = 0;
  int colours = 0;
};

class HeadlessBrowser {
 public:
  // The browser's program: QUILLBROOK_CHROMIUM, else chromium on PATH;
  // empty when there is none.
  static std::string Program();

  HeadlessBrowser();
  ~HeadlessBrowser();
  HeadlessBrowser(const HeadlessBrowser&) = delete;
  HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;

  bool Started() const { return pid_ > 0 && !session_.empty(); }
  // Why it did not start, or the last command that failed.
  const std::string& error() const { return error_; }

  // Opens another tab; the commands below go to it from then on. Gives its
  // number (the first tab, made at the start, is 0).
  int OpenTab();
  void UseTab(int tab);

  // Loads the address and waits until the page has loaded.
  bool Navigate(const std::string& url, int timeoutMs = 10000);
  // The value of a script expression as JSON text ("\"text\"", "3", "true",
  // "null"; empty when it threw or the browser did not answer). An
  // expression may give a promise, which is awaited.
  std::string Evaluate(const std::string& expression, int timeoutMs = 10000);
  // The expression as a string value (String(...) of it).
  std::string Text(const std::string& expression);
  // Asks the expression until it is true, or the time is up.
  bool WaitUntil(const std::string& expression, int timeoutMs = 10000);

  // A key typed as a person types it: down, its character, up. key is the
  // DOM key name ("a", "Enter", "F1"), modifiers the DevTools bits (1 Alt,
  // 2 Ctrl, 4 Meta, 8 Shift).
  bool TypeKey(const std::string& key, int modifiers = 0);

  // The page as a PNG image: the whole window, or the part an element
  // covers (a CSS selector).
  std::string Screenshot(const std::string& selector = "");
  // Counts a PNG's pixels in a blank tab of its own (which no page's policy
  // binds); the current tab stays the current one.
  PictureCount CountPicture(const std::string& png);

 private:
  // A command's result as JSON text, empty after an error or no answer.
  std::string Command(const std::string& method, const std::string& params, bool toTab = true,
                      int timeoutMs = 10000);
  bool ReadMessage(std::string& message, int timeoutMs);

  ScratchDirectory profile_{"quillbrook-chromium"};
  pid_t pid_ = -1;
  int toBrowser_ = -1;
  int fromBrowser_ = -1;
  std::string pending_;
  int nextId_ = 1;
  std::vector<std::string> tabs_;  // session ids
  int counter_ = -1;                // the blank tab that counts pictures
  std::string session_;
  std::string error_;
};

}  // namespace quillbrook::testing
