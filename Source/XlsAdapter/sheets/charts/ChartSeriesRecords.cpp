/*
 * Builds, updates and reads out the tree of records under a SERIES record. Links go by number
 * throughout: 0 title, 1 values, 2 categories. CreateSeriesRecord first fills the block and then
 * asks its new links for their values, since the counts and category type in the SERIES data come
 * from them. UpdateSeriesRecord works on an existing block in place and adds the links it lacks.
 * ReadSeriesRecord walks the block once in record order, carrying the orientation from one link to
 * the next.
 */
#include "XlsAdapter/sheets/charts/ChartSeriesRecords.h"

#include <algorithm>

#include "Core/numberformat/NumberFormat.h"
#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/sheets/charts/ChartAIRecord.h"
#include "XlsAdapter/sheets/charts/ChartRangeFormula.h"
#include "XlsAdapter/sheets/charts/ChartReadOuts.h"

namespace Vexilo {

namespace {

// Stands in the first word of a data format where a point's number would be, and marks the format
// as that of the series itself.
constexpr int32_t kWholeSeries = 0xFFFF;

// Any number but 0 and 1 gives the categories, so callers must keep to 0 to 2; UpdateSeriesRecord
// checks LinkId() before it asks.
const std::u16string& DefinitionOf(const TChartSeries& series, int32_t link) {
  return link == 0 ? series.GetTitleFormula() : link == 1 ? series.GetValuesFormula() : series.GetCategoriesFormula();
}

std::unique_ptr<TChartBaseRecord> NewRecord(int32_t id, TBytes data) {
  return std::make_unique<TxChartBaseRecord>(id, std::move(data));
}

// A record with an empty block (BEGIN, END) under it.
std::unique_ptr<TChartBaseRecord> WithEmptyBlock(std::unique_ptr<TChartBaseRecord> record, const TChartCachePtr& cache) {
  TChartRecordList& block = record->CreateChildList(cache);
  block.Add(NewRecord(kChartBeginRecordId, {}));
  block.Add(NewRecord(kChartEndRecordId, {}));
  return record;
}

// Also true for an empty list, so a caller for whom no values is a different case must test for
// that itself.
bool AllNumbers(const std::vector<TCellValue>& values) {
  return std::all_of(values.begin(), values.end(), [](const TCellValue& v) { return v.IsNumber(); });
}

// The title as one text: each value as its cell's format shows it, one space between them.
TCellValue TitleText(const std::vector<TCellValue>& values, const std::vector<std::u16string>& formats) {
  std::u16string text;
  for (size_t i = 0; i < values.size(); ++i) {
    // The space depends on the position alone: "Sales" and "2020" give "Sales 2020", and a value
    // that shows as nothing still gets its space. A value without a format of its own is shown as
    // General.
    if (i > 0) text += u' ';
    text += TVxlNumberFormat::FormatValueToString(values[i], i < formats.size() ? formats[i] : u"General");
  }
  return TCellValue::CreateString(std::move(text));
}

}  // namespace

std::unique_ptr<TChartBaseRecord> CreateSeriesRecord(TExcelFile& workbook, IFormulaParsingWorkbook* parsing,
                                                     const TChartSeries& definition, int32_t sheet,
                                                     const TChartCachePtr& cache) {
  // Six words of zero. Those at 0 to 8 are filled in at the end, once the links can tell their
  // values; the one at 10 stays 0.
  auto series = std::make_unique<TxChartBaseRecord>(kChartSeriesRecordId, TBytes(12, 0));
  TChartRecordList& block = series->CreateChildList(cache);
  block.Add(NewRecord(kChartBeginRecordId, {}));
  TChartAIRecord* links[3] = {};
  for (int32_t link = 0; link < 3; ++link) {
    std::unique_ptr<TChartAIRecord> ai = TChartAIRecord::CreateNew(parsing, link, DefinitionOf(definition, link), cache);
    // Taken before the move, as the block owns the link afterwards and it is still needed below
    // for its values.
    links[link] = ai.get();
    block.Add(std::move(ai));
  }
  TBytes format(8, 0);
  PutUInt16At(format, 0, uint16_t(kWholeSeries));
  PutUInt16At(format, 2, uint16_t(definition.GetSeriesIndex()));
  PutUInt16At(format, 4, uint16_t(definition.GetSeriesNumber()));
  block.Add(WithEmptyBlock(NewRecord(kChartDataFormat, std::move(format)), cache));
  const int32_t group = definition.GetChartGroupIndex();
  // Group 0, the first, is told by having no record here, and a number outside 1 to 0xFFFE writes
  // none either.
  if (group > 0 && group < 0xFFFF) block.Add(NewRecord(kChartSerToCrt, UInt16ToBytes(uint16_t(group))));
  block.Add(NewRecord(kChartEndRecordId, {}));

  std::vector<TCellValue> categories, values;
  // No formats are asked for: only the number of values and, for the categories, their kind matter
  // here.
  links[2]->GetValues(workbook, categories, nullptr, links[2]->Children(), sheet);
  links[1]->GetValues(workbook, values, nullptr, links[1]->Children(), sheet);
  // Categories 2020 and 2021 give 1; 2020 and "Total" give 3, and so does an empty list.
  series->SetWord(0, !categories.empty() && AllNumbers(categories) ? 1 : 3);
  series->SetWord(2, 1);
  // The counts are 16-bit words: 70000 categories are stored as 65535, where a plain cast would
  // wrap to 4464.
  series->SetWord(4, int32_t(std::min<size_t>(categories.size(), 0xFFFF)));
  series->SetWord(6, int32_t(std::min<size_t>(values.size(), 0xFFFF)));
  series->SetWord(8, 1);
  return series;
}

void UpdateSeriesRecord(TChartBaseRecord& series, IFormulaParsingWorkbook* parsing, const TChartSeries& definition,
                        const TChartCachePtr& cache) {
  TChartRecordList& block = series.CreateChildList(cache);
  bool found[3] = {};
  for (int32_t i = block.Count() - 1; i >= 0; --i) {
    // A link numbered 3 or higher is left as it is, since the definition has no text for it.
    if (auto* link = dynamic_cast<TChartAIRecord*>(block.GetItem(i)); link && link->LinkId() < 3) {
      link->SetDefinition(parsing, DefinitionOf(definition, link->LinkId()), cache);
      found[link->LinkId()] = true;
    } else if (auto* group = dynamic_cast<TxChartBaseRecord*>(block.GetItem(i)); group && group->Id == kChartSerToCrt) {
      group->SetWord(0, definition.GetChartGroupIndex());
    }
  }
  // A missing link joins the block behind the links there (before the END that closes it): appended
  // behind the END it would stand outside the series. A series without a block gets one.
  if (block.Count() == 0) {
    block.Add(NewRecord(kChartBeginRecordId, {}));
    block.Add(NewRecord(kChartEndRecordId, {}));
  }
  // With BEGIN, title link, data format, END, the loop leaves this at 2. The values then go in at
  // 2 and the categories at 3, both ahead of the data format. With no links at all they start at
  // 1, right behind BEGIN.
  int32_t at = 1;
  for (int32_t i = 1; i < block.Count() - 1; ++i)
    if (dynamic_cast<TChartAIRecord*>(block.GetItem(i))) at = i + 1;
  for (int32_t link = 0; link < 3; ++link)
    if (!found[link]) block.Insert(at++, TChartAIRecord::CreateNew(parsing, link, DefinitionOf(definition, link), cache));
}

IChartSeries ReadSeriesRecord(const TChartBaseRecord& series, const TChartReadContext& context, bool withOptions,
                              bool withValues, bool withFormulas) {
  IChartSeries result = NewChartSeries();
  // May be null for a series without a block; the result then stays as NewChartSeries made it.
  const TChartRecordList* block = series.Children();
  bool alongRows = true;  // the orientation the values run in, which the categories keep
  for (int32_t i = 0; block && i < block->Count(); ++i) {
    if (const auto* link = dynamic_cast<const TChartAIRecord*>(block->GetItem(i))) {
      const int32_t id = link->LinkId();
      if (id > 2) continue;
      if (withFormulas) {
        std::u16string formula = link->GetFormulaText(context.Globals);
        if (id == 0) result->SetTitleFormula(std::move(formula));
        else if (id == 1) result->SetValuesFormula(std::move(formula));
        else result->SetCategoriesFormula(std::move(formula));
      }
      // Formulas can be read without a workbook, values cannot.
      if (!withValues || !context.Workbook) continue;
      std::vector<TCellValue> values;
      std::vector<std::u16string> formats;
      // Only a link of reference type 2 with tokens is evaluated here; any other gives its values
      // through GetValues, which gets the link's own child records.
      if (link->ReferenceType() == 2 && link->Tokens()) {
        // The categories run the way the values ran.
        TParsedTokenList& tokens = const_cast<TParsedTokenList&>(*link->Tokens());
        EvaluateChartRangeFormula(tokens, *context.Workbook, context.Sheet, values, alongRows, id == 2, &formats);
      } else {
        link->GetValues(*context.Workbook, values, &formats, link->Children(), context.Sheet);
      }
      if (id == 0) {
        result->SetTitleValue(TitleText(values, formats));
      } else if (id == 1) {
        result->SetValues(std::move(values));
        result->SetValueFormats(std::move(formats));
      } else {
        result->SetCategories(std::move(values));
        result->SetCategoryFormats(std::move(formats));
      }
      continue;
    }
    const TxChartBaseRecord* record = ChartRecordAt(block, i);
    if (!record) continue;
    if (record->Id == kChartDataFormat) {
      // Index and order come only from the whole-series format, so the format of a single point
      // cannot replace them.
      if (record->Word(0) == kWholeSeries) {
        result->SetSeriesIndex(record->Word(2));
        result->SetSeriesNumber(record->Word(4));
      }
      if (withOptions) result->GetOptions()->Add(ReadSeriesOptions(record, context.ShapeXml));
    } else if (record->Id == kChartLegendXn && withOptions) {
      int32_t entry = 0;
      // Kept apart from the Add below because this call sets entry: C++ leaves the order of
      // evaluating arguments open, so in one expression entry could be read while still 0.
      std::unique_ptr<TLegendEntryOptions> options = GetLegendEntryOptions(*record, context.Fonts, entry);
      result->GetLegendOptions()->Add(entry, std::move(options));
    } else if (record->Id == kChartSerToCrt) {
      result->SetChartGroupIndex(record->Word(0));
    }
  }
  return result;
}

}  // namespace Vexilo
