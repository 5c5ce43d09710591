// A room window 480 x 900 pixels with 40 patients: one scroll step (what the
// scroll timer does every 5 to 80 ms), and a reload that finds the same list
// (which must paint nothing).
#include <QApplication>

#include "BenchMain.h"
#include "clinicdb/ZnData.h"
#include "waitdisplay/ZnWaitItem.h"

namespace {

// Points at the room window on the setup lambda's stack, and is valid only while
// RunSpecifiedBenchmarks runs inside that lambda.
TZnWaitItem* item = nullptr;

TZnFont Font(int size, TColor color) {
  TZnFont f;
  f.Size = size;
  f.Color = color;
  f.Bold = true;
  return f;
}

void BM_ScrollStep(benchmark::State& state) {
  for (auto _ : state) {
    item->ScrollStep();
    QApplication::processEvents();  // the repaint the step asked for
  }
  state.counters["patients"] = item->Patients().Count();
}

// Drains paints that are already pending, so the baseline excludes work from earlier benchmarks.
void BM_ReloadUnchanged(benchmark::State& state) {
  QApplication::processEvents();
  const int before = item->ListPaints();
  for (auto _ : state) {
    item->Reload(true);
    QApplication::processEvents();
  }
  // Counts the list paints over all iterations; it stays 0 when a reload of the unchanged list
  // paints nothing.
  state.counters["list paints"] = item->ListPaints() - before;
}

BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReloadUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  KoreanFonts::InstallSubstitutes();
  return RunBenchmarks(argc, argv, [] {
    TestClinicSchema clinic;
    // Inserts 40 patients for R1 into the current year's table at 7-minute steps from 08:00, each
    // taking one of six array values by p % 6. The %% escapes format's percent sign. For example,
    // p = 1 gives 08:07 and array index 2, which is 1.
    clinic.Sql("DO $$ BEGIN EXECUTE format('INSERT INTO ROUTEO%s SELECT p, p, ''환자'' || p, CURRENT_DATE,"
               " CURRENT_DATE + time ''08:00'' + p * interval ''7 minutes'', 2, ''R1'', 1, (ARRAY[0,1,2,5,7,8])[1 + p %% 6]"
               " FROM generate_series(1, 40) p', extract(year FROM CURRENT_DATE)::int); END $$;");
    TestProductFolder folder;
    folder.UseClinic(clinic);
    TDmZnData data;
    TZnWaitItem room(&data);
    room.SetCaption("R1");
    room.ListFont = Font(18, clBlack);
    room.HeaderFont = Font(26, clNavy);
    room.FooterFont = Font(20, clWhite);
    room.Header2Visible = false;
    room.resize(480, 900);
    room.show();
    // Loads and paints the list before timing starts, so the first step works on a full list.
    room.Reload(true);
    QApplication::processEvents();
    item = &room;
    benchmark::RunSpecifiedBenchmarks();
  });
}
