/*
 * Supplies one shared do-nothing monitor, built on first use.
 */
#include "platform/monitor/node_monitor.h"

namespace quillbrook {

NodeMonitor& NoMonitor() {
  static NoNodeMonitor none;
  return none;
}

}  // namespace quillbrook
