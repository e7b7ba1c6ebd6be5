#pragma once

#include <cstdint>

// Every operator new of the process is counted (the replacement lives in
// AllocationCount.cpp, linked into the benchmark that includes this).
uint64_t AllocationsSoFar();
