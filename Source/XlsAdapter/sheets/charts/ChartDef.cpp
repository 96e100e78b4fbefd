#include "XlsAdapter/sheets/charts/ChartDef.h"

#include <set>
#include <vector>

#include "Core/base/EngineLimits.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/BaseRecordLoader.h"
#include "XlsAdapter/records/EOFRecord.h"

namespace Vexilo {

TChartDef::TChartDef() : root_(std::make_unique<TChartRecordList>()) {}

TChartDef::~TChartDef() = default;

TxChartBaseRecord* TChartDef::Chart() const {
  for (int32_t i = 0; i < root_->Count(); ++i)
    if (root_->GetItem(i)->GetId() == kChartChartRecordId) return dynamic_cast<TxChartBaseRecord*>(root_->GetItem(i));
  return nullptr;
}

namespace {

constexpr int32_t kChartSerParentRecordId = 0x104A;
// A trend line or error bar is a SERIES record of its own, marked by a SERPARENT in its block; a
// series has no more than a few of them.
constexpr int32_t kMaxChartSeriesRecords = 8 * MaxChartSeries();

}  // namespace

// The series of a chart as its records are read: more data series than a chart holds, or more
// SERIES records than they come with, are an invalid chart, refused as soon as they are met.
class TChartDef::TSeriesCount {
 public:
  void Add(int32_t id) {
    if (id == kChartSerParentRecordId) ++parents_;
    if (id != kChartSeriesRecordId) return;
    // The blocks of the SERIES records before this one are complete: their SERPARENTs are in.
    CheckDataSeries();
    if (++records_ > kMaxChartSeriesRecords) RaiseXlsError(XlsErr::InvalidChart);
  }
  void CheckDataSeries() const {
    if (records_ - parents_ > MaxChartSeries()) RaiseXlsError(XlsErr::InvalidChart);
  }

 private:
  int32_t records_ = 0, parents_ = 0;
};

void TChartDef::LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBaseRecord> chart,
                               const TChartLoadContext& context) {
  if (!chart) return;
  TSeriesCount series;
  LoadBlocks(loader, std::move(chart), context, series);
  series.CheckDataSeries();
}

void TChartDef::LoadBlocks(TBaseRecordLoader& loader, std::unique_ptr<TBaseRecord> chart,
                           const TChartLoadContext& context, TSeriesCount& series) {
  root_->Add(CreateChartRecord(std::move(chart), context));
  // The lists of the open blocks, outermost first; the last is the one records go to.
  std::vector<TChartRecordList*> open{root_.get()};
  while (true) {
    const int32_t id = loader.Header.Id();
    // A sub-stream that ends inside a block keeps what was read, and the blocks left open are
    // closed: otherwise the records a save writes after the chart (the series data) would be read
    // into the open block the next time, and each save would add them again. The section reads its
    // EOF.
    if (id == kEOFRecordId || id == kBOFRecordId || loader.Eof()) {
      for (size_t k = open.size() - 1; k >= 1; --k)
        open[k]->Add(std::make_unique<TxChartBaseRecord>(kChartEndRecordId, TBytes()));
      return;
    }
    // Nothing but a BEGIN opens the CHART record's block; an END there closes no block.
    if (open.size() == 1 && id == kChartEndRecordId) RaiseFileValueError(u"an END record closes no BEGIN of the chart");
    if (open.size() == 1 && id != kChartBeginRecordId) return;
    series.Add(id);
    std::unique_ptr<TBaseRecord> record = CreateChartRecord(loader.LoadRecordEx(nullptr, false), context);
    // FBI and FBI2 (font scaling of a version long gone) are not kept; some loaders drop them already.
    if (!record || id == kChartFbi || id == kChartFbi2) continue;
    TChartRecordList& current = *open.back();
    if (id == kChartBeginRecordId) {
      auto* owner = current.Count() > 0 ? dynamic_cast<TxChartBaseRecord*>(current.GetItem(current.Count() - 1)) : nullptr;
      if (!owner || int32_t(open.size()) > kMaxChartDepth) RaiseXlsError(XlsErr::InvalidChart);
      // A second block after the same record continues its child list, so that the order stays.
      TChartRecordList& block = owner->CreateChildList(root_->GetChartCache());
      block.Add(std::move(record));
      open.push_back(&block);
      continue;
    }
    current.Add(std::move(record));
    if (id != kChartEndRecordId) continue;
    open.pop_back();
    if (open.size() == 1) return;  // the END of the CHART record's block
  }
}

void TChartDef::SaveToStream(IDataStream& stream, TSaveData* saveData) const { root_->SaveToStream(stream, saveData, 0); }

int64_t TChartDef::TotalSize() const { return root_->TotalSize(); }

std::unique_ptr<TChartDef> TChartDef::CopyTo(const TSheetInfo* sheetInfo) const {
  auto copy = std::make_unique<TChartDef>();
  copy->root_->CopyFrom(root_.get(), sheetInfo);
  return copy;
}

namespace {

// OBJECTLINK's linked object for a data label of a series or point.
constexpr int32_t kLinksDataLabel = 4;

TxChartBaseRecord* LastChild(const TChartBaseRecord& record, int32_t id) {
  return record.Children() ? dynamic_cast<TxChartBaseRecord*>(record.Children()->Last(id)) : nullptr;
}

// The kinds of the blocks a subtree opens with STARTBLOCK and leaves open (no ENDBLOCK of that kind
// after it inside the subtree), depth first.
void CollectOpenBlocks(const TChartRecordList& list, std::set<int32_t>& open) {
  for (int32_t i = 0; i < list.Count(); ++i) {
    const auto* record = dynamic_cast<const TxChartBaseRecord*>(list.GetItem(i));
    if (!record) continue;
    if (record->Id == kChartStartBlock) open.insert(record->Word(4));
    else if (record->Id == kChartEndBlock) open.erase(record->Word(4));
    if (record->Children()) CollectOpenBlocks(*record->Children(), open);
  }
}

void DeleteLegendOf(TChartRecordList& list) {
  const int32_t at = list.LastIndexOf(kChartLegend);
  if (at < 0) return;
  std::set<int32_t> open;
  const auto* legend = list.ChartRecord(at);
  if (at + 1 < list.Count() && list.GetItem(at + 1)->GetId() == kChartEndBlock && legend->Children())
    CollectOpenBlocks(*legend->Children(), open);
  list.Delete(at);
  while (at < list.Count()) {
    const auto* end = dynamic_cast<const TxChartBaseRecord*>(list.GetItem(at));
    if (!end || end->Id != kChartEndBlock || !open.contains(end->Word(4))) break;
    list.Delete(at);
  }
}

}  // namespace

void TChartDef::AddSeries(std::unique_ptr<TChartBaseRecord> series) {
  TxChartBaseRecord* chart = Chart();
  if (!chart || !chart->Children()) return;
  TChartRecordList& block = *chart->Children();
  const int32_t last = block.LastIndexOf(kChartSeriesRecordId);
  block.Insert(last >= 0 ? last + 1 : std::min(1, block.Count()), std::move(series));
}

int32_t TChartDef::DataSeriesCount() const {
  const TChartSeriesRecordCache& series = GetChartCache()->SeriesRecords;
  int32_t count = 0;
  for (int32_t i = 0; i < series.Count(); ++i) {
    const TChartBaseRecord& record = *series.GetItem(i);
    if (!record.Children() || !record.Children()->Last(kChartSerParentRecordId)) ++count;
  }
  return count;
}

void TChartDef::DeleteSeries(int32_t series) {
  TxChartBaseRecord* chart = Chart();
  if (!chart || !chart->Children()) return;
  TChartRecordList& block = *chart->Children();
  int32_t seen = 0;
  for (int32_t i = 0; i < block.Count();) {
    TChartBaseRecord* record = block.ChartRecord(i);
    const int32_t id = record ? record->Id : -1;
    if (id == kChartSeriesRecordId && seen++ == series) {
      block.Delete(i);
      continue;
    }
    if (id == kChartSeriesRecordId) {
      // The index of a series after the deleted one is one less; series 0 keeps 0.
      if (TxChartBaseRecord* format = LastChild(*record, kChartDataFormat)) {
        const int32_t index = format->Word(2);
        if (index >= series && index > 0) format->SetWord(2, index - 1);
      }
    } else if (id == kChartText) {
      // A data label of a series: the deleted series' go, those of later series follow theirs.
      if (TxChartBaseRecord* link = LastChild(*record, kChartObjectLink); link && link->Word(0) == kLinksDataLabel) {
        const int32_t linked = link->Word(2);
        if (linked == series) {
          block.Delete(i);
          continue;
        }
        if (linked > series) link->SetWord(2, linked - 1);
      }
    }
    ++i;
  }
}

void TChartDef::DeleteLegend() {
  TxChartBaseRecord* chart = Chart();
  if (!chart || !chart->Children()) return;
  const TChartRecordList& block = *chart->Children();
  for (int32_t i = 0; i < block.Count(); ++i) {
    const TChartBaseRecord* axisParent = block.ChartRecord(i);
    if (!axisParent || axisParent->Id != kChartAxisParent || !axisParent->Children()) continue;
    TChartRecordList& groups = *axisParent->Children();
    for (int32_t k = 0; k < groups.Count(); ++k) {
      TChartBaseRecord* format = groups.ChartRecord(k);
      if (format && format->Id == kChartChartFormat && format->Children()) DeleteLegendOf(*format->Children());
    }
  }
}

bool TChartDef::HasExternRefs() const { return GetChartCache()->HasExternRefs(); }

}  // namespace Vexilo
