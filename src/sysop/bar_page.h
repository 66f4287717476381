#pragma once
// The pages of the status bar; F1, F2, F3 and F9 choose them.

namespace quillbrook {

enum class BarPage { kCaller, kHistory, kTransfers, kKeys };

}  // namespace quillbrook
