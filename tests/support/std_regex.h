#pragma once
// <regex> for the tests. GCC with the sanitizers' instrumentation reports the
// std::function inside each state of the regex automaton as "may be used
// uninitialized" (-Wmaybe-uninitialized, std_function.h, in every file that
// builds a regex); the states are built whole, so the warning is off for the
// library's regex code in the sanitized build alone. The plain build keeps it.
#if defined(__SANITIZE_ADDRESS__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#else
#include <regex>
#endif
