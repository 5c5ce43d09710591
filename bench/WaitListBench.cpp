// The waiting list: one room with 40 waiting patients, and a reload of 8 such
// rooms (what the panel does every 11 seconds), against the local server.
#include "BenchMain.h"
#include "clinicdb/ZnData.h"

namespace {

constexpr int kRooms = 8;
constexpr int kPatients = 40;

void BM_WaitListOneRoom(benchmark::State& state) {
  TDmZnData data;
  TZnWaitPatientList list;
  for (auto _ : state) {
    data.GetWaitPatients(QStringLiteral("B1"), list, state.range(0) != 0);
    benchmark::DoNotOptimize(list.Count());
  }
  state.counters["patients"] = list.Count();
}

void BM_WaitListReload8Rooms(benchmark::State& state) {
  TDmZnData data;
  std::vector<TZnWaitPatientList> lists(kRooms);
  const long long before = TtsQuery::StatementCount();
  for (auto _ : state)
    for (int r = 0; r < kRooms; ++r) data.GetWaitPatients(QStringLiteral("B%1").arg(r + 1), lists[r], true);
  state.counters["statements/reload"] =
      static_cast<double>(TtsQuery::StatementCount() - before) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_WaitListOneRoom)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WaitListReload8Rooms)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [] {
    // A clinic of its own: 8 rooms of 40 patients of every kind, manual order on.
    TestClinicSchema clinic;
    clinic.Sql(QStringLiteral(
        "INSERT INTO FOPTION VALUES ('ZADUZU','ZADUZU','WAIT PATIENT ORDER','1');"
        "DO $$ DECLARE y int := extract(year FROM CURRENT_DATE); BEGIN "
        "EXECUTE format('INSERT INTO ROUTEO%s SELECT r * 1000 + p, p, ''환자'' || p, CURRENT_DATE,"
        " CURRENT_DATE + time ''08:00'' + p * interval ''3 minutes'', 2, ''B'' || r, CASE WHEN p < 3 THEN 2 ELSE 1 END,"
        " (ARRAY[0,1,2,5,7,8])[1 + p %% 6] FROM generate_series(1, %1) r, generate_series(1, %2) p', y);"
        "EXECUTE format('INSERT INTO ROUTEOETC%s SELECT r * 1000 + p, %2 - p FROM generate_series(1, %1) r,"
        " generate_series(1, %2) p', y); END $$;")
                   .arg(kRooms)
                   .arg(kPatients));
    TestProductFolder folder;
    folder.UseClinic(clinic);
    benchmark::RunSpecifiedBenchmarks();
  });
}
