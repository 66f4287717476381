#pragma once
// The door as its node's monitors see it: offered on the monitor socket once
// its node is known, described to a listing, ended with the door.
#include "platform/monitor/monitor_protocol.h"

namespace quillbrook {

struct Door;

// Listens for monitors of the door's node; when that cannot be, says why in
// one line on the local screen and goes on without.
void OfferNodeToMonitors(Door& door);
monitor_wire::NodeStatus NodeStatusOf(Door& door);

}  // namespace quillbrook
