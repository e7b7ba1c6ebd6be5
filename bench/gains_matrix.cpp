// One GainMatrix from one set of light values: the work behind every change of colour.
#include <benchmark/benchmark.h>

#include "AmbientAdaptation.h"

namespace {

void BM_ComputeGainMatrix(benchmark::State& state) {
    // The diagnostics page's start values; the inputs go through DoNotOptimize
    // so that the compiler cannot fold the computation away.
    double red = 1436, green = 1249, blue = 677;
    int white = 200, lux = 254;
    for (auto _ : state) {
        benchmark::DoNotOptimize(red);
        benchmark::DoNotOptimize(green);
        benchmark::DoNotOptimize(blue);
        benchmark::DoNotOptimize(white);
        benchmark::DoNotOptimize(lux);
        GainMatrix gains = ComputeGainMatrix(red, green, blue, white, lux);
        benchmark::DoNotOptimize(gains);
    }
}
BENCHMARK(BM_ComputeGainMatrix);

// Across the ambient range, so the figure is not one lucky path through pow and log10.
void BM_ComputeGainMatrixAcrossLight(benchmark::State& state) {
    int lux = 1;
    for (auto _ : state) {
        lux = lux >= 5000 ? 1 : lux + 37;
        GainMatrix gains = ComputeGainMatrix(1429, 1001, 569, 200, lux);
        benchmark::DoNotOptimize(gains);
    }
}
BENCHMARK(BM_ComputeGainMatrixAcrossLight);

}  // namespace

BENCHMARK_MAIN();
