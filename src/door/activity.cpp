/*
 * Sets the node's activity for the life of a scope and restores the earlier one in the destructor,
 * so scopes nest.
 */
#include "door/activity.h"

namespace quillbrook {

ActivityScope::ActivityScope(NodeActivity& node, Clock& clock, monitor_wire::Activity activity)
    : ActivityScope(node, NodeActivity{activity, clock.Ticks()}) {}

// The old activity is copied in the initialiser list, before the body overwrites it.
ActivityScope::ActivityScope(NodeActivity& node, const NodeActivity& activity) : node_(node), before_(node) {
  node = activity;
}

ActivityScope::~ActivityScope() { node_ = before_; }

}  // namespace quillbrook
