// The main of every benchmark program built against the stand-in (as benchmark_main is for
// Google Benchmark).
#include "benchmark/benchmark.h"

int main(int argc, char** argv) { return benchmark::RunSpecifiedBenchmarks(argc, argv); }
