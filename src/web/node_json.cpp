/*
 * Turns the doors' statuses into the JSON array that the listing and the wall share. Texts are
 * converted to UTF-8 first, from CP437 or as a host path, and then quoted by AppendJsonString, so
 * no field reaches the output raw.
 */
#include "web/node_json.h"

#include "platform/screen/cp437.h"
#include "platform/system/outside_text.h"
#include "web/json_string.h"

namespace quillbrook {

namespace {

std::string UtcText(time_t when) {
  tm parts{};
  gmtime_r(&when, &parts);
  char text[32];
  strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// The BBS's records and a door's words are CP437.
std::string FromCp437(std::string_view text) { return SafeTextFrom8Bit(text, Cp437ToUtf8); }

// Starts with a comma, so an object needs a member before it; NodesJson writes "node" first for
// that.
void AppendField(std::string& out, const char* name, const std::string& utf8) {
  out += ",\"";
  out += name;
  out += "\":";
  AppendJsonString(out, utf8);
}

}  // namespace

NodeEntry EntryOf(const monitor_wire::NodeStatus& status, time_t now) {
  // At 12:00:30 with 10 seconds in the activity, since is 12:00:20.
  return {status, now - static_cast<time_t>(status.secondsInActivity)};
}

std::string NodesJson(const std::vector<NodeEntry>& nodes) {
  std::string out = "[";
  for (const NodeEntry& entry : nodes) {
    const monitor_wire::NodeStatus& status = entry.status;
    // More than the opening bracket means that an entry stands before this one.
    if (out.size() > 1) out += ',';
    out += "{\"node\":" + std::to_string(status.node);
    if (!status.answered) {
      out += ",\"answering\":false";
      AppendField(out, "why", status.refusal.empty() ? "busy, not answering" : FromCp437(status.refusal));
      out += '}';
      continue;
    }
    AppendField(out, "board", FromCp437(status.board));
    AppendField(out, "home", SafeText(status.home));
    AppendField(out, "caller", FromCp437(status.caller));
    AppendField(out, "activity", std::string(monitor_wire::ActivityText(status.activity)));
    AppendField(out, "since", UtcText(entry.since));
    out += ",\"minutes_left\":" + std::to_string(status.minutesLeft) + "}";
  }
  return out + "]";
}

}  // namespace quillbrook
