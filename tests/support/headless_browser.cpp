/*
 * Drives a headless Chromium over two pipes with DevTools protocol messages, JSON texts that each
 * end in a NUL. The constructor starts the process and opens a tab; after that every operation
 * goes through Command, which sends one message and waits for the answer with the same id. The
 * session_ field picks the tab that gets the commands, so whatever changes it redirects all later
 * calls. Failures are not thrown by Command: it returns an empty string and leaves the reason in
 * error_.
 */
#include "support/headless_browser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

namespace quillbrook::testing {

namespace {

using Json = nlohmann::json;
using Steady = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as waiting for ever. A passed deadline
// gives 0, one last look without waiting.
int BrowserMsLeft(Steady::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

std::string Base64Decode(const std::string& text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string bytes;
  int bits = 0, collected = 0;
  for (char c : text) {
    const int v = value(c);
    // Padding and line breaks carry no bits and are skipped.
    if (v < 0) continue;
    bits = bits << 6 | v;
    collected += 6;
    // Six bits come in per character and a byte goes out once eight are there. "TW" is 19 and 22:
    // after both, bits is 1238 and collected 12, so 1238 >> 4 gives 77, 'M', and four bits stay
    // for the next byte.
    if (collected >= 8) {
      collected -= 8;
      bytes += static_cast<char>((bits >> collected) & 0xFF);
    }
  }
  return bytes;
}

std::string Base64Encode(std::string_view bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Three bytes fill 24 bits, read as four groups of six; missing bytes count as zero and show
    // as '='. A lone 'M' (77) gives groups 19 and 16, so "TQ==".
    uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 2]);
    text += kAlphabet[(n >> 18) & 63];
    text += kAlphabet[(n >> 12) & 63];
    text += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
  }
  return text;
}

// The DOM key's code and virtual key number, as a keyboard would give them.
struct KeyInfo {
  std::string code;
  int virtualKey = 0;
  // What the key types; empty for keys that type nothing, which TypeKey then sends as a raw key.
  std::string text;
};

KeyInfo InfoOf(const std::string& key) {
  if (key.size() == 1) {
    const char c = key[0];
    // Both cases of a letter are one key, numbered by its capital: 'a' (97) gives KeyA and 65, as
    // 'A' does.
    if (c >= 'a' && c <= 'z') return {std::string("Key") + static_cast<char>(c - 32), c - 32, key};
    if (c >= 'A' && c <= 'Z') return {std::string("Key") + c, c, key};
    if (c >= '0' && c <= '9') return {std::string("Digit") + c, c, key};
    if (c == ' ') return {"Space", 32, key};
    return {"", 0, key};
  }
  if (key == "Enter") return {"Enter", 13, "\r"};
  if (key == "Escape") return {"Escape", 27, ""};
  if (key == "Backspace") return {"Backspace", 8, ""};
  if (key == "Tab") return {"Tab", 9, ""};
  if (key == "ArrowUp") return {"ArrowUp", 38, ""};
  if (key == "ArrowDown") return {"ArrowDown", 40, ""};
  if (key == "ArrowLeft") return {"ArrowLeft", 37, ""};
  if (key == "ArrowRight") return {"ArrowRight", 39, ""};
  // F1 becomes 112 and F12 becomes 123. A plain "F" was already taken as a letter above.
  if (key.size() >= 2 && key[0] == 'F') return {key, 111 + std::atoi(key.c_str() + 1), ""};
  return {key, 0, ""};
}

}  // namespace

std::string HeadlessBrowser::Program() {
  const char* chosen = std::getenv("QUILLBROOK_CHROMIUM");
  // A non-empty variable decides alone: if it names nothing executable the answer is empty, and
  // the usual paths are not tried.
  if (chosen != nullptr && *chosen != '\0') return access(chosen, X_OK) == 0 ? chosen : "";
  for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return {};
}

HeadlessBrowser::HeadlessBrowser() {
  const std::string program = Program();
  if (program.empty()) {
    error_ = "no chromium";
    return;
  }
  int commands[2], answers[2];
  // Close-on-exec drops the child's copies of the parent's ends at execv. Otherwise the browser
  // would hold its own command pipe open and never see it end.
  if (pipe2(commands, O_CLOEXEC) != 0 || pipe2(answers, O_CLOEXEC) != 0) {
    error_ = "no pipes";
    return;
  }
  std::vector<std::string> arguments = {program,
                                        "--headless",
                                        "--disable-gpu",
                                        "--no-first-run",
                                        "--no-default-browser-check",
                                        "--disable-background-networking",
                                        "--disable-component-update",
                                        "--disable-sync",
                                        "--disable-extensions",
                                        "--disable-dev-shm-usage",
                                        "--disable-features=Translate,MediaRouter,OptimizationHints",
                                        "--mute-audio",
                                        "--hide-scrollbars",
                                        "--window-size=1400,1000",
                                        "--remote-debugging-pipe",
                                        "--user-data-dir=" + profile_.path(),
                                        "about:blank"};
  // Chromium's sandbox does not run for root; anyone else keeps it.
  if (geteuid() == 0) arguments.insert(arguments.begin() + 1, "--no-sandbox");
  pid_ = fork();
  if (pid_ == 0) {
    // Out of the way first: either end may sit on 3 or 4 already.
    const int in = fcntl(commands[0], F_DUPFD, 10);
    const int out = fcntl(answers[1], F_DUPFD, 10);
    // Chromium's debugging pipe reads commands on 3 and answers on 4. Descriptors made by dup2
    // lack close-on-exec, so these outlive execv.
    dup2(in, 3);
    dup2(out, 4);
    const int quiet = open("/dev/null", O_RDWR);
    dup2(quiet, 0);
    dup2(quiet, 1);
    dup2(quiet, 2);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv fails. Plain exit would run the parent's exit handlers and flush its
    // copied buffers a second time.
    _exit(127);
  }
  // The parent must let go of the child's ends: while it held the writing end of answers, a dead
  // browser would never show as end of file.
  close(commands[0]);
  close(answers[1]);
  toBrowser_ = commands[1];
  fromBrowser_ = answers[0];
  if (pid_ < 0) {
    error_ = "cannot start chromium";
    return;
  }
  // The first tab; the browser's own about:blank is left alone.
  OpenTab();
}

HeadlessBrowser::~HeadlessBrowser() {
  if (pid_ > 0) {
    if (toBrowser_ >= 0) Command("Browser.close", "{}", false, 2000);
    const auto deadline = Steady::now() + std::chrono::seconds(5);
    int status = 0;
    // Asks every 20 ms for up to five seconds, then kills. The blocking waitpid after the kill
    // reaps the process, so no zombie stays behind.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (Steady::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  if (toBrowser_ >= 0) close(toBrowser_);
  if (fromBrowser_ >= 0) close(fromBrowser_);
}

// Makes the new tab the current one and returns its index for UseTab, or -1 with the current tab
// unchanged. With flatten set, the tab's messages travel on the same pipe, marked by its session
// id.
int HeadlessBrowser::OpenTab() {
  const std::string target = Command("Target.createTarget", R"({"url":"about:blank"})", false);
  if (target.empty()) return -1;
  const std::string targetId = Json::parse(target).value("targetId", "");
  const std::string attached =
      Command("Target.attachToTarget", Json{{"targetId", targetId}, {"flatten", true}}.dump(), false);
  if (attached.empty()) return -1;
  tabs_.push_back(Json::parse(attached).value("sessionId", ""));
  session_ = tabs_.back();
  Command("Page.enable", "{}");
  return static_cast<int>(tabs_.size()) - 1;
}

void HeadlessBrowser::UseTab(int tab) {
  // An index out of range, such as the -1 of a failed OpenTab, leaves the current tab as it is.
  if (tab >= 0 && tab < static_cast<int>(tabs_.size())) session_ = tabs_[tab];
}

bool HeadlessBrowser::ReadMessage(std::string& message, int timeoutMs) {
  const auto deadline = Steady::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // One read may bring half a message or several, so the rest waits in pending_. Looking there
    // before polling hands out a message already received even when no time is left.
    const size_t end = pending_.find('\0');
    if (end != std::string::npos) {
      message = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return true;
    }
    pollfd ready{fromBrowser_, POLLIN, 0};
    if (poll(&ready, 1, BrowserMsLeft(deadline)) <= 0) return false;
    char bytes[65536];
    const ssize_t count = read(fromBrowser_, bytes, sizeof bytes);
    if (count <= 0) return false;
    pending_.append(bytes, static_cast<size_t>(count));
  }
}

// The params must be valid JSON, or the parse throws. Success returns at least "{}", so an empty
// string always means failure.
std::string HeadlessBrowser::Command(const std::string& method, const std::string& params, bool toTab,
                                     int timeoutMs) {
  if (toBrowser_ < 0) return {};
  const int id = nextId_++;
  Json command = {{"id", id}, {"method", method}, {"params", Json::parse(params)}};
  // Without a session id the command goes to the browser itself, as the Target and Browser methods
  // need.
  if (toTab && !session_.empty()) command["sessionId"] = session_;
  std::string text = command.dump();
  // The dump escapes control characters, so this NUL can only be the end of the message.
  text += '\0';
  for (std::string_view rest = text; !rest.empty();) {
    const ssize_t put = write(toBrowser_, rest.data(), rest.size());
    if (put <= 0) {
      error_ = method + ": the browser is gone";
      return {};
    }
    rest.remove_prefix(static_cast<size_t>(put));
  }
  // The time allowed starts once the command is written. A late answer to an earlier command that
  // timed out has a lower id and is passed over below.
  const auto deadline = Steady::now() + std::chrono::milliseconds(timeoutMs);
  std::string message;
  while (ReadMessage(message, BrowserMsLeft(deadline))) {
    const Json answer = Json::parse(message, nullptr, false);
    if (!answer.is_object() || answer.value("id", 0) != id) continue;  // an event, or another's answer
    if (answer.contains("error")) {
      error_ = method + ": " + answer["error"].dump();
      return {};
    }
    return answer.value("result", Json::object()).dump();
  }
  error_ = method + ": no answer";
  return {};
}

bool HeadlessBrowser::Navigate(const std::string& url, int timeoutMs) {
  if (Command("Page.navigate", Json{{"url", url}}.dump()).empty()) return false;
  // The blank page of a new tab is already complete, hence the test of its address. Navigating to
  // about:blank itself would therefore time out.
  return WaitUntil("document.readyState === 'complete' && location.href !== 'about:blank'", timeoutMs);
}

// Returns the value as JSON text, so a string comes with its quotes; a promise is awaited first. A
// value that JSON lacks, such as undefined, gives "null", while empty means failure.
std::string HeadlessBrowser::Evaluate(const std::string& expression, int timeoutMs) {
  const std::string result = Command(
      "Runtime.evaluate",
      Json{{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}}.dump(), true, timeoutMs);
  if (result.empty()) return {};
  const Json answer = Json::parse(result);
  // An exception in the page still arrives as a successful answer, so Command does not catch it.
  if (answer.contains("exceptionDetails")) {
    error_ = "evaluate: " + answer["exceptionDetails"].dump();
    return {};
  }
  const Json& value = answer["result"];
  return value.contains("value") ? value["value"].dump() : "null";
}

std::string HeadlessBrowser::Text(const std::string& expression) {
  // String() makes any result a JSON string, so the get below cannot meet another type: 5 arrives
  // as "5" in quotes.
  const std::string value = Evaluate("String(" + expression + ")");
  if (value.empty()) return {};
  return Json::parse(value).get<std::string>();
}

bool HeadlessBrowser::WaitUntil(const std::string& expression, int timeoutMs) {
  const auto deadline = Steady::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // A failed evaluation counts as not yet, so the expression may reach into elements that do not
    // exist so far. Its text can stay in error_ even if a later try succeeds.
    if (Evaluate("Boolean(" + expression + ")", 2000) == "true") return true;
    if (Steady::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool HeadlessBrowser::TypeKey(const std::string& key, int modifiers) {
  const KeyInfo info = InfoOf(key);
  // Bits 1 and 2 are Alt and Ctrl, which make a shortcut instead of typing. "c" with 2 goes raw
  // and without text; "A" with Shift (8) still types its text.
  Json down = {{"type", info.text.empty() || (modifiers & 3) ? "rawKeyDown" : "keyDown"},
               {"key", key},
               {"code", info.code},
               {"windowsVirtualKeyCode", info.virtualKey},
               {"modifiers", modifiers}};
  if (!info.text.empty() && !(modifiers & 3)) down["text"] = info.text;
  if (Command("Input.dispatchKeyEvent", down.dump()).empty()) return false;
  Json up = {{"type", "keyUp"}, {"key", key}, {"code", info.code},
             {"windowsVirtualKeyCode", info.virtualKey}, {"modifiers", modifiers}};
  return !Command("Input.dispatchKeyEvent", up.dump()).empty();
}

std::string HeadlessBrowser::Screenshot(const std::string& selector) {
  Json params = {{"format", "png"}};
  if (!selector.empty()) {
    // Dumping the selector as JSON quotes it for the script. If nothing matches, the script throws
    // and the result is an empty picture.
    const std::string box = Evaluate("(() => { const r = document.querySelector(" + Json(selector).dump() +
                                     ").getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; })()");
    if (box.empty()) return {};
    const Json rect = Json::parse(box);
    params["clip"] = {{"x", rect[0]}, {"y", rect[1]}, {"width", rect[2]}, {"height", rect[3]}, {"scale", 1}};
  }
  const std::string result = Command("Page.captureScreenshot", params.dump());
  if (result.empty()) return {};
  return Base64Decode(Json::parse(result).value("data", ""));
}

PictureCount HeadlessBrowser::CountPicture(const std::string& png) {
  const std::string current = session_;
  // The counting tab is opened at first use and kept, so the page under test is not touched.
  if (counter_ < 0) counter_ = OpenTab();
  UseTab(counter_);
  // A pixel is lit if its strongest channel is above 128. Colours are told apart by the top two
  // bits of each channel: (255,128,0) and (200,130,10) both give 3*16 + 2*4 + 0 = 56 and count
  // once.
  const std::string result = Evaluate(
      "new Promise(done => { const image = new Image(); image.onload = () => {"
      " const canvas = document.createElement('canvas'); canvas.width = image.width; canvas.height = image.height;"
      " const context = canvas.getContext('2d'); context.drawImage(image, 0, 0);"
      " const pixels = context.getImageData(0, 0, image.width, image.height).data;"
      " let lit = 0; const colours = new Set();"
      " for (let i = 0; i < pixels.length; i += 4) {"
      "   const r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];"
      "   if (Math.max(r, g, b) > 0x80) { lit++; colours.add((r >> 6) * 16 + (g >> 6) * 4 + (b >> 6)); } }"
      " done([lit, colours.size]); }; image.onerror = () => done(null);"
      " image.src = 'data:image/png;base64," + Base64Encode(png) + "'; })", 20000);
  // OpenTab and UseTab both moved session_; it is put back before the result is looked at, so a
  // failed count returns to the caller's tab too.
  session_ = current;
  PictureCount count;
  const Json values = Json::parse(result.empty() ? "null" : result);
  if (!values.is_array()) return count;
  count.read = true;
  count.lit = values[0].get<int>();
  count.colours = values[1].get<int>();
  return count;
}

}  // namespace quillbrook::testing
