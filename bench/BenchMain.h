#pragma once
// The main of a benchmark against the test server: a Qt core application,
// the server check, then the fixture's set-up and the benchmarks.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdio>
#include <functional>

#include "TestClinic.h"

inline int RunBenchmarks(int argc, char** argv, const std::function<void()>& runWithFixture) {
  QCoreApplication app(argc, argv);
  if (!TestServer::Get().Available()) {
    std::fprintf(stderr, "no test server: run through scripts/bench\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  runWithFixture();
  benchmark::Shutdown();
  return 0;
}
