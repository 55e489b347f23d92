#pragma once
// What a benchmark executable asks of the shared main.

#include <functional>

// Runs after the last case, while the application object still exists: the
// place to close windows a benchmark keeps open between cases, which must not
// outlive the application.
void AtBenchEnd(std::function<void()> teardown);

// A field of /proc/self/status in megabytes (VmRSS: resident now, VmHWM: the
// peak resident size); 0 when there is none.
double StatusMegabytes(const char* field);
// Starts the peak resident size (VmHWM) afresh from the present one.
void ResetPeakMemory();
