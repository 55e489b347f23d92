#pragma once
// What a benchmark executable asks of the shared main.

#include <functional>

// Runs after the last case, while the application object still exists: the
// place to close windows a benchmark keeps open between cases, which must not
// outlive the application.
void AtBenchEnd(std::function<void()> teardown);
