// Throughput of the random generators, in time per deviate.
#include <benchmark/benchmark.h>

#include <vector>

#include "numerics/random.h"

namespace {

using namespace numerics;

// Measures the generators by drawing in batches and reporting items processed, so runs of
// different batch sizes compare per deviate. Sums and buffers are handed to DoNotOptimize, which
// keeps the compiler from dropping draws whose results are otherwise unused. The two selection
// benchmarks do the same job in two ways and count candidates instead of deviates.
void BM_Randx(benchmark::State& state) {
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1024; ++i) sum += Randx();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_Randx);

void BM_RandxFill(benchmark::State& state) {
    std::vector<double> buffer(state.range(0));
    for (auto _ : state) {
        RandxFill(buffer.data(), static_cast<int>(buffer.size()));
        benchmark::DoNotOptimize(buffer.data());
        // Makes the compiler treat the buffer's contents as read, so each refill has to be written
        // to memory.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RandxFill)->Arg(64)->Arg(1024)->Arg(65536);

// Selection sampling of 1000 among 11224 candidates, as the wiring does it: once with
// RandxSelect, once as the plain loop over Randx. Items are candidates examined.
void BM_RandxSelect(benchmark::State& state) {
    std::vector<int32_t> chosen(1000);
    long drawn = 0;
    for (auto _ : state) {
        // The return value is summed as the candidates examined, since a selection can finish
        // before the last one.
        drawn += RandxSelect(1000, 11224, chosen.data());
        benchmark::DoNotOptimize(chosen.data());
    }
    state.SetItemsProcessed(drawn);
}
BENCHMARK(BM_RandxSelect);

void BM_SelectWithRandx(benchmark::State& state) {
    std::vector<int32_t> chosen(1000);
    long drawn = 0;
    for (auto _ : state) {
        const int n = 1000, N = 11224;
        int k = 0;
        // Stops as soon as n are chosen, so drawn usually grows by less than N.
        for (int t = 0; t < N && k < n; ++t) {
            ++drawn;
            // Accepts with probability still needed over still left: 1000/11224, about 0.089, for
            // the first candidate. When as many are needed as are left the ratio is 1.
            if (static_cast<double>(n - k) / static_cast<double>(N - t) > Randx()) chosen[k++] = t;
        }
        benchmark::DoNotOptimize(chosen.data());
    }
    state.SetItemsProcessed(drawn);
}
BENCHMARK(BM_SelectWithRandx);

void BM_RandGauss(benchmark::State& state) {
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1024; ++i) sum += RandGauss();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_RandGauss);

void BM_RandPoisson(benchmark::State& state) {
    // Benchmark arguments are integers, so the mean comes in tenths: 5 stands for 0.5.
    const double mean = static_cast<double>(state.range(0)) / 10.0;
    long sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1024; ++i) sum += RandPoisson(mean);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 1024);
}
// Means 0.5 and 5 (counting method) and 20 and 200 (rejection method).
BENCHMARK(BM_RandPoisson)->Arg(5)->Arg(50)->Arg(200)->Arg(2000);

}  // namespace

BENCHMARK_MAIN();
