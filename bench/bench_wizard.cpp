// The translation wizard's step 3 on a sheet whose first row stores all 16,384 cells (formatted blanks
// count too), on Qt's offscreen platform. ShowColumnStep makes the wizard's form over such a job as the
// viewer does and shows step 3 until it is laid out and painted: cpu_ns_per_choice is the processor time
// of the whole divided by the number of choices (the Arg); the form's own cost is in it, so the figure
// falls as the choices grow while their cost grows linearly. SecondVisit goes from the preview back to
// step 3 of a form already shown: cpu_us_per_visit, which does not grow with the choices.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QAbstractItemModel>
#include <QListView>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "QuietMessages.h"
#include "core/ColumnLetters.h"
#include "core/Tolge.h"
#include "gui/FormTolge.h"

using namespace Tabrovik;
using Tabrovik::Bench::TQuietMessages;

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_wizard";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The least dictionary the wizard takes to reach step 3: its two sheets with one language.
class TSmallDictionary : public IDictionaryBook {
 public:
  void OpenFile(const std::u16string&) override {}
  int32_t SheetCount() override { return 2; }
  int32_t ActiveSheet() override { return active_; }
  void SetActiveSheet(int32_t sheet) override { active_ = sheet; }
  std::u16string ActiveSheetName() override { return active_ == 1 ? u"Kategooriad" : u"Kategoriseerimata"; }
  int32_t MaxRow() override { return 2; }
  int32_t MaxCol() override { return active_ == 1 ? 3 : 2; }
  std::u16string CellText(int32_t row, int32_t col) override {
    static const std::u16string kategooriad[2][3] = {{u"Kategooria", u"Eesti", u"Inglise"}, {u"Toit", u"Leib", u"Bread"}};
    static const std::u16string kategoriseerimata[2][2] = {{u"Eesti", u"Inglise"}, {u"Tere", u"Hello"}};
    if (row < 1 || row > 2 || col < 1 || col > MaxCol()) return {};
    return active_ == 1 ? kategooriad[row - 1][col - 1] : kategoriseerimata[row - 1][col - 1];
  }
  void SetCellText(int32_t, int32_t, const std::u16string&) override {}

 private:
  int32_t active_ = 1;
};

// A job over a first row of `choices` stored cells, as the viewer offers them: one choice per column.
TTolge Job(int32_t choices) {
  TTolge tolge;
  TolgeInit(tolge, u"/suvandid");
  for (int32_t col = 1; col <= choices; ++col) {
    const std::u16string letters = ColumnNumberToLetters(col);
    TolgeAddColumn(tolge, letters, letters);
  }
  tolge.TolgeLoad = [](const std::u16string&, TVastavus& rows) { rows = {{2, u"Tere", {}}}; };
  return tolge;
}

std::unique_ptr<TFormTolge> ShownForm(const TTolge& tolge, TQuietMessages& messages) {
  auto form = std::make_unique<TFormTolge>(nullptr);
  form->SetupWizard(tolge, [] { return std::make_unique<TSmallDictionary>(); }, messages);
  form->resize(760, 520);
  form->show();
  form->StepClick(2);
  QApplication::processEvents();
  return form;
}

void ShowColumnStep(benchmark::State& state) {
  App();
  const int32_t choices = static_cast<int32_t>(state.range(0));
  const TTolge tolge = Job(choices);
  TQuietMessages messages;
  double cpu = 0;
  for (auto _ : state) {
    const double start = CpuSeconds();
    std::unique_ptr<TFormTolge> form = ShownForm(tolge, messages);
    cpu += CpuSeconds() - start;
    state.PauseTiming();
    if (form->ColumnList()->model()->rowCount() != choices) state.SkipWithError("choices missing");
    form.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["cpu_ns_per_choice"] = cpu * 1e9 / double(state.iterations()) / choices;
}
BENCHMARK(ShowColumnStep)->Arg(16384)->Arg(4096)->Arg(1024)->Unit(benchmark::kMillisecond);

void SecondVisit(benchmark::State& state) {
  App();
  const TTolge tolge = Job(static_cast<int32_t>(state.range(0)));
  TQuietMessages messages;
  std::unique_ptr<TFormTolge> form = ShownForm(tolge, messages);
  form->Wizard().SelectColumn(0);
  double cpu = 0;
  for (auto _ : state) {
    form->StepClick(3);
    QApplication::processEvents();
    const double start = CpuSeconds();
    form->StepClick(2);
    QApplication::processEvents();
    cpu += CpuSeconds() - start;
  }
  state.counters["cpu_us_per_visit"] = cpu * 1e6 / double(state.iterations());
}
BENCHMARK(SecondVisit)->Arg(16384)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
