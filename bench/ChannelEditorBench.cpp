// The content channel editor on a share of 1,000 generated packages
// (offscreen, a clinic of its own with categories and two channels):
//  - open: showing the editor, which scans the share, filters, loads the
//    channels and fills both grids (goal: under 1 s);
//  - filter: one search by category and title text, grid filled (goal:
//    under 50 ms).
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

#include "BenchMain.h"
#include "TestClinic.h"
#include "configtool/data/ZnToolData.h"
#include "configtool/editors/frmZnNConfig.h"
#include "configtool/service/ContentService.h"
#include "devices/ZnConfig.h"
#include "platform/Registry.h"

namespace {

// Package folders to generate; with the modulo arithmetic below, each of the ten categories gets
// exactly 100 of them.
constexpr int kPackages = 1000;

// A file that cannot be opened is silently skipped, with no error reported.
void Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// Builds the whole fixture in its constructor: clinic schema, tool connection, a temporary share
// of packages, and the data, device and editor objects.
class TEditorClinic {
 public:
  TEditorClinic() {
    folder_.UseClinic(clinic_);
    UseToolConnection(QStringLiteral("KOVAConfigBench"));
    // Points ShareDir at the temporary folder, so the packages written below are the share's
    // content.
    Registry::WriteString(QStringLiteral("SOFTWARE\\Norvel\\KOVA"), QStringLiteral("ShareDir"), share_.path());
    // Ten categories of a hundred packages (middle codes 1..9 with sub code
    // 01, and 102); every other one with its video.
    QString rows;
    for (int n = 0; n < kPackages; ++n) {
      // n % 10 in 0..8 gives 101, 201, … 901, and 9 gives 102; for example n = 23 gives 401 and n
      // = 19 gives 102.
      const int category = n % 10 < 9 ? 101 + (n % 10) * 100 : 102;
      // Category, a three-digit group (n / 10 + 1) and two two-digit fields; n = 23 gives "401"
      // "003" "23" "41", that is 4010032341.
      const QString name = QStringLiteral("%1%2%3%4")
                               .arg(category)
                               .arg(n / 10 + 1, 3, 10, QLatin1Char('0'))
                               .arg(n % 60, 2, 10, QLatin1Char('0'))
                               .arg((n * 7) % 60, 2, 10, QLatin1Char('0'));
      const QString dir = share_.path() + QStringLiteral("/KOVA/") + name;
      QDir().mkpath(dir);
      Write(dir + QStringLiteral("/start.swf"), "FWS");
      Write(dir + QStringLiteral("/TITLE.ini"), QStringLiteral("[TITLE]\r\nNAME=건강 정보 %1\r\n").arg(n).toUtf8());
      // Only even packages get a video, so 500 of them have one.
      if (n % 2 == 0) Write(dir + QStringLiteral("/start.avi"), "RIFF");
      // Only the first 40 packages go into channels: n % 2 + 1 picks channel 1 or 2, and n / 2 + 1
      // numbers them 1..20 within each channel.
      if (n < 40) {
        rows += QStringLiteral("%1('B1',%2,%3,'건강 정보 %4','KOVA\\%5',%6,%7)")
                    .arg(rows.isEmpty() ? QString() : QStringLiteral(","))
                    .arg(n % 2 + 1)
                    .arg(n / 2 + 1)
                    .arg(n)
                    .arg(name)
                    .arg(n % 60)
                    .arg((n * 7) % 60);
      }
    }
    // All rows use PCKEY 'B1', the same key given to SetPanelKey below.
    clinic_.Sql(QStringLiteral("INSERT INTO WQMULTICODE VALUES ") + Categories() +
                QStringLiteral(";INSERT INTO WQLIBMAIN VALUES ('B1',1,'아침'),('B1',2,'오후');"
                               "INSERT INTO WQLIBSUB (PCKEY,WQLMID,WQLSSEQ,WQLSNAME,WQLSPATH,WQLSMIN,WQLSSEC) VALUES ") +
                rows);
    data_ = std::make_unique<TDmZnToolData>();
    data_->SetPanelKey(QStringLiteral("B1"));
    // The device takes the data by reference, so the data must be made first.
    device_ = std::make_unique<TZnConfig>(*data_);
  }
  // The explicit resets destroy the editor, then the device, then the data before the tool
  // connection is cleared, since each of them refers to the next.
  ~TEditorClinic() {
    editor_.reset();
    device_.reset();
    data_.reset();
    UseToolConnection(QString());
  }
  // Level 1: 1..9; level 2: the middle code and "01", and 102.
  static QString Categories() {
    QStringList values;
    for (int c = 1; c <= 9; ++c) {
      values << QStringLiteral("(1,0,%1,'분류 %1',1)").arg(c);
      values << QStringLiteral("(2,%1,1,'세부 %1',1)").arg(c);
    }
    values << QStringLiteral("(2,1,2,'세부 1b',1)");
    return values.join(QLatin1Char(','));
  }
  // Made once, on first use, so both benchmarks share the same editor.
  TfrmZnNConfig& Editor() {
    if (!editor_) {
      editor_ = std::make_unique<TfrmZnNConfig>(*data_, device_.get(), &service_);
      editor_->resize(1000, 656);
    }
    return *editor_;
  }

 private:
  TestProductFolder folder_;
  TestClinicSchema clinic_;
  QTemporaryDir share_;
  TContentService service_;
  std::unique_ptr<TDmZnToolData> data_;
  std::unique_ptr<TZnConfig> device_;
  std::unique_ptr<TfrmZnNConfig> editor_;
};

TEditorClinic* clinic = nullptr;

void BM_OpenEditorOn1000Packages(benchmark::State& state) {
  TfrmZnNConfig& editor = clinic->Editor();
  // Each iteration times a show plus the queued events it triggers; the hide is untimed, so the
  // next show loads everything again.
  for (auto _ : state) {
    editor.show();  // the show loads everything again
    QApplication::processEvents();
    state.PauseTiming();
    editor.hide();
    state.ResumeTiming();
  }
  state.counters["contents"] = editor.grdConList->rowCount() - 1;
}
BENCHMARK(BM_OpenEditorOn1000Packages)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_FilterByCategoryAndTitle(benchmark::State& state) {
  TfrmZnNConfig& editor = clinic->Editor();
  editor.show();
  int n = 0, shown = 0;
  for (auto _ : state) {
    // Alternately a category with a title text and everything.
    const bool narrow = (n++ % 2) == 0;
    // The category change, its handler and the title text are set outside the timing; only the
    // search click is measured.
    state.PauseTiming();
    editor.cbTitle1->setCurrentIndex(narrow ? 3 : 0);
    editor.cbTitle1Change();
    editor.edEPNO->setText(narrow ? QStringLiteral("정보 1") : QString());
    state.ResumeTiming();
    editor.btnSearchContentsClick();
    // Holds the row count from the last narrow search.
    if (narrow) shown = editor.grdConList->rowCount() - 1;
  }
  state.counters["shown_narrow"] = shown;
}
BENCHMARK(BM_FilterByCategoryAndTitle)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform is used only when the caller has not chosen one.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("ZN_NONINTERACTIVE", "1");
  QApplication app(argc, argv);
  // The fixture exists only inside this callback, after QApplication. The global pointer is
  // cleared before the fixture is destroyed.
  return RunBenchmarks(argc, argv, [] {
    TEditorClinic made;
    clinic = &made;
    benchmark::RunSpecifiedBenchmarks();
    clinic = nullptr;
  });
}
