#pragma once
// The main of a benchmark against the test server: a Qt core application,
// the server check, then the fixture's set-up and the benchmarks.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdio>
#include <functional>
#include <memory>

#include "TestClinic.h"

inline int RunBenchmarks(int argc, char** argv, const std::function<void()>& runWithFixture) {
  // Widget benchmarks create their own QApplication first.
  std::unique_ptr<QCoreApplication> app;
  if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
  if (!TestServer::Get().Available()) {
    std::fprintf(stderr, "no test server: run through scripts/bench\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  runWithFixture();
  benchmark::Shutdown();
  return 0;
}
