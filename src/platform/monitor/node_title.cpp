/*
 * Builds the full title first and measures it; only one that is too long is built again with a
 * shortened home, or has its end cut.
 */
#include "platform/monitor/node_title.h"

namespace quillbrook {

namespace {

constexpr std::string_view kCut = "...";

std::string Title(const monitor_wire::NodeStatus& status, const std::string& home) {
  std::string title = "node " + std::to_string(status.node);
  if (!status.board.empty()) title += " of " + status.board;
  return title + " (" + home + "): " + status.caller;
}

}  // namespace

std::string NodeTitle(const monitor_wire::NodeStatus& status, size_t columns) {
  std::string title = Title(status, status.home);
  if (title.size() <= columns) return title;
  const size_t over = title.size() - columns;
  // At 20 over, a home of 30 loses 23 characters and keeps 7, and the three dots bring the title
  // to exactly `columns`.
  if (status.home.size() > over + kCut.size()) {
    return Title(status, std::string(kCut) + status.home.substr(over + kCut.size()));
  }
  return title.substr(0, columns);
}

}  // namespace quillbrook
