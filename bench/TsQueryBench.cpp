// One-row SELECT through TtsQuery against the local server, and the same
// statement through a bare QSqlQuery on the same connection.
#include <QSqlQuery>

#include "BenchMain.h"
#include "clinicdb/OdbcConnection.h"
#include "clinicdb/DbProvider.h"
#include "clinicdb/TsQuery.h"

namespace {

// Both benchmarks run this same statement, so their difference is the wrapper's own cost.
const char* const kStatement = "SELECT PCID FROM PCINFO WHERE IPADDR = '192.168.10.50'";

void BM_TtsQueryOpen(benchmark::State& state) {
  TtsQuery query;
  query.SQL = {QString::fromLatin1(kStatement)};
  // The first open happens outside the timed loop, so each iteration times only a Close and a
  // reopen on a live connection.
  query.OpenQuery();  // connects
  for (auto _ : state) {
    query.Close();
    query.OpenQuery();
    benchmark::DoNotOptimize(query.FieldByName(QStringLiteral("PCID")).AsString());
  }
}

void BM_BareQSqlQuery(benchmark::State& state) {
  // This query is opened only so that the provider's shared connection exists; the bare query then
  // borrows that connection's database.
  TtsQuery owner;  // holds the shared connection
  owner.SQL = {QStringLiteral("SELECT 1")};
  owner.OpenQuery();
  const QSqlDatabase db = TtsQuery::Provider()->Connection()->Database();
  for (auto _ : state) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.exec(QString::fromLatin1(kStatement));
    query.next();
    benchmark::DoNotOptimize(query.value(0).toString());
  }
}

BENCHMARK(BM_TtsQueryOpen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareQSqlQuery)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [] {
    TestProductFolder folder;
    folder.PointAtTestServer();
    folder.Use();
    benchmark::RunSpecifiedBenchmarks();
  });
}
