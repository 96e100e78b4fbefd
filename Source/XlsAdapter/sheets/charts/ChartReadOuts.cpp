#include "XlsAdapter/sheets/charts/ChartReadOuts.h"

#include <algorithm>
#include <span>

#include "Core/base/VexiloException.h"
#include "Core/cells/RichString.h"
#include "Core/drawing/ObjectProperties.h"
#include "XlsAdapter/formats/FontRecordList.h"
#include "XlsAdapter/formats/FormatRecordList.h"
#include "XlsAdapter/sheets/charts/ChartAIRecord.h"
#include "XlsAdapter/sheets/charts/ChartDef.h"

namespace Vexilo {

namespace {

// A colour stored as red, green and blue bytes (the fourth byte is not part of it).
TUIColor RgbAt(const TxChartBaseRecord& record, size_t offset) {
  return TUIColor::FromRgb(uint8_t(record.Byte(offset)), uint8_t(record.Byte(offset + 1)),
                           uint8_t(record.Byte(offset + 2)));
}

bool FlagBit(int32_t word, int32_t bit) { return (word >> bit) & 1; }

// A box coordinate of a chart text, in 1/4000 of the chart area.
int64_t Within4000(int64_t value) { return std::clamp<int64_t>(value, 0, 4000); }

// The last child with the id as a record with fields, nil for none.
const TxChartBaseRecord* LastChildOfKind(const TChartBaseRecord& record, int32_t id) {
  const TChartRecordList* children = record.Children();
  return children ? dynamic_cast<const TxChartBaseRecord*>(children->Last(id)) : nullptr;
}

// The chart records of a block in order, with their position.
template <class TVisit>
void ForEachChartChild(const TChartRecordList* list, TVisit visit) {
  if (!list) return;
  for (int32_t i = 0; i < list->Count(); ++i)
    if (const TxChartBaseRecord* record = ChartRecordAt(list, i)) visit(*record, i);
}

// DATALABEXTCONTENTS: the separator, an XLUnicodeString at 14 (two-byte count, flags, characters).
std::u16string DataLabelSeparator(const TxChartBaseRecord& record) {
  if (record.Data.size() <= 16) return {};
  const size_t count = size_t(record.Word(14));
  const bool wide = record.Byte(16) & 1;
  std::u16string text;
  for (size_t i = 0, at = 17; i < count && at + (wide ? 2 : 1) <= record.Data.size(); ++i, at += wide ? 2 : 1)
    text.push_back(wide ? char16_t(record.Word(at)) : char16_t(record.Byte(at)));
  return text;
}

void ApplyExtContents(const TxChartBaseRecord& record, TDataLabelOptions& options) {
  const int32_t flags = record.Data.size() > 12 ? record.Word(12) : 0;
  options.ShowSeriesName = FlagBit(flags, 0);
  options.ShowCategoryName = FlagBit(flags, 1);
  options.ShowValue = FlagBit(flags, 2);
  options.ShowPercentage = FlagBit(flags, 3);
  options.ShowBubbleSize = FlagBit(flags, 4);
  options.Separator = DataLabelSeparator(record);
}

// ALRUNS: its runs (count at 0, then 4 bytes a run) over the text.
TRichString WithRuns(const TxChartBaseRecord& runs, const std::u16string& text, IFontList* fonts) {
  const size_t count = size_t(std::max(0, runs.Word(0)));
  const size_t bytes = std::min(count * 4, runs.Data.size() >= 2 ? runs.Data.size() - 2 : 0);
  return TRichString::FromBiffRuns(text, std::span<const uint8_t>(runs.Data.data() + 2, bytes & ~size_t(3)), fonts);
}

std::unique_ptr<TChartSeriesLineOptions> SeriesLineOptions(const TxChartBaseRecord& r) {
  return std::make_unique<TChartSeriesLineOptions>(RgbAt(r, 0), FlagBit(r.Word(8), 0), r.Word(6), r.Word(4));
}

std::unique_ptr<TChartSeriesFillOptions> SeriesFillOptions(const TxChartBaseRecord& r) {
  const int32_t flags = r.Word(10);
  return std::make_unique<TChartSeriesFillOptions>(RgbAt(r, 0), FlagBit(flags, 1), FlagBit(flags, 0), r.Word(8), RgbAt(r, 4));
}

std::unique_ptr<TChartSeriesMarkerOptions> MarkerOptions(const TxChartBaseRecord& r) {
  const int32_t flags = r.Word(10);
  return TChartSeriesMarkerOptions::Create(RgbAt(r, 0), r.Word(16), FlagBit(flags, 5), FlagBit(flags, 4), FlagBit(flags, 0),
                                           FlagBit(flags, 0), r.Word(8), RgbAt(r, 4));
}

// SHAPEPROPSSTREAM: the series' fill and line, or its markers, as far as its DrawingML leaves them
// automatic.
void ApplyShapePropsStream(const TxChartBaseRecord& r, TShapeXmlReader shapeXml, TChartSeriesOptions& options) {
  options.HasShapeProperties = true;
  const TShapePropsStream stream = ReadShapePropsStream(r, shapeXml);
  if (stream.Kind == 1) {
    if (options.FillOptions) options.FillOptions->AutomaticColors = stream.AutomaticFill;
    if (options.LineOptions) options.LineOptions->Automatic = stream.AutomaticLine;
  } else if (stream.Kind == 2 && options.MarkerOptions) {
    options.MarkerOptions->AutomaticBorder = stream.AutomaticLine;
    options.MarkerOptions->AutomaticFill = stream.AutomaticFill;
    options.MarkerOptions->AutomaticMarker = stream.Empty;
  }
}

// The axis lines an AXISLINEFORMAT names (word 0) take the LINEFORMAT after it.
void ApplyAxisLine(int32_t which, const TxChartBaseRecord& lineFormat, TAxisLineOptions& lines) {
  std::unique_ptr<TChartLineOptions> line = GetLineOptions(lineFormat);
  switch (which) {
    case 0:
      lines.AxisLine = std::move(line);
      lines.HideAxis = !FlagBit(lineFormat.Word(8), 2);
      break;
    case 1: lines.MajorGridLines = std::move(line); break;
    case 2: lines.MinorGridLines = std::move(line); break;
    case 3: lines.WallsBorder = std::move(line); break;
    default: break;
  }
}

std::unique_ptr<TValueAxis> ValueAxisOf(const TxChartBaseRecord& range, std::unique_ptr<TAxisRangeOptions> rangeOptions,
                                        std::unique_ptr<TAxisTickOptions> tick, std::unique_ptr<TAxisLineOptions> line,
                                        std::u16string format, const TVxlChartFont& font) {
  return std::make_unique<TValueAxis>(TValueAxisFields{.Axis = {.Font = font,
                                                                 .RangeOptions = std::move(rangeOptions),
                                                                 .TickOptions = std::move(tick),
                                                                 .LineOptions = std::move(line),
                                                                 .NumberFormat = std::move(format)},
                                                        .Options = TValueAxisOptions(uint8_t(range.Word(40))),
                                                        .Min = range.Double(0),
                                                        .Max = range.Double(8),
                                                        .MajorUnit = range.Double(16),
                                                        .MinorUnit = range.Double(24),
                                                        .CrossesAt = range.Double(32)});
}

// One AXIS record of an axis group: a category axis (with AXCEXT), a value axis (with VALUERANGE),
// or nothing. category tells which of the group's places it takes.
std::unique_ptr<TBaseAxis> ReadAxis(const TxChartBaseRecord& axis, const TChartReadContext& context, bool& category) {
  auto line = std::make_unique<TAxisLineOptions>();
  auto tick = std::make_unique<TAxisTickOptions>();
  auto range = std::make_unique<TAxisRangeOptions>();
  int32_t crossing = 1;
  TVxlChartFont font = TVxlChartFont::Empty();
  std::u16string format;
  const TxChartBaseRecord* valueRange = nullptr;
  const TxChartBaseRecord* axcExt = nullptr;
  int32_t axisLine = -1;  // the AXISLINEFORMAT right before, -1 for none
  ForEachChartChild(axis.Children(), [&](const TxChartBaseRecord& r, int32_t) {
    const int32_t which = axisLine;
    axisLine = -1;
    switch (r.Id) {
      case kChartTick:
        tick = TAxisTickOptions::Create(r.Byte(0), r.Word(28), RgbAt(r, 4), r.Byte(3), r.Byte(2), r.Byte(1));
        break;
      case kChartValueRange: valueRange = &r; break;
      case kChartCatSerRange: {
        crossing = r.Word(0);
        const int32_t flags = r.Word(6);
        range = TAxisRangeOptions::Create(r.Word(2), FlagBit(flags, 2), FlagBit(flags, 1), FlagBit(flags, 0), r.Word(4));
        break;
      }
      case kChartAxisLineFormat: axisLine = r.Word(0); break;
      case kChartLineFormat:
        if (which >= 0) ApplyAxisLine(which, r, *line);
        break;
      case kChartFontX:
        if (context.Fonts) font = GetFontXFont(r, *context.Fonts);
        break;
      case kChartIFmt:
        if (context.Formats) format = context.Formats->GetFormat(r.Word(0));
        break;
      case kChartAxcExt: axcExt = &r; break;
      default: break;
    }
  });
  const int32_t type = axis.Word(0);
  category = type == 0;
  if (type == 0 && axcExt) {
    const TxChartBaseRecord& e = *axcExt;
    return std::make_unique<TCategoryAxis>(TCategoryAxisFields{.Axis = {.Font = font,
                                                                        .RangeOptions = std::move(range),
                                                                        .TickOptions = std::move(tick),
                                                                        .LineOptions = std::move(line),
                                                                        .NumberFormat = std::move(format)},
                                                               .Options = TCategoryAxisOptions(e.Word(16)),
                                                               .Min = e.Word(0),
                                                               .Max = e.Word(2),
                                                               .MajorUnit = e.Word(4),
                                                               .MajorTimeUnit = e.Word(6),
                                                               .MinorUnit = e.Word(8),
                                                               .MinorTimeUnit = e.Word(10),
                                                               .BaseTimeUnit = e.Word(12),
                                                               .CrossesAt = crossing});
  }
  if ((type == 0 || type == 1) && valueRange)
    return ValueAxisOf(*valueRange, std::move(range), std::move(tick), std::move(line), std::move(format), font);
  return nullptr;
}

// One AXISPARENT: its axes with the titles its TEXT children link to them.
IChartAxis ReadAxisGroup(const TxChartBaseRecord& parent, const TChartReadContext& context) {
  std::unique_ptr<TBaseAxis> categoryAxis;
  std::unique_ptr<TValueAxis> valueAxis;
  IDataLabel categoryTitle, valueTitle;
  ForEachChartChild(parent.Children(), [&](const TxChartBaseRecord& r, int32_t) {
    if (r.Id == kChartText && context.Sheet > 0) {
      IDataLabel label = ReadDataLabel(r, context, true, true);
      if (label->GetLinkedObject() == 3) categoryTitle = label;
      else if (label->GetLinkedObject() == 2) valueTitle = label;
    } else if (r.Id == kChartAxis) {
      bool category = false;
      std::unique_ptr<TBaseAxis> axis = ReadAxis(r, context, category);
      if (axis && category) categoryAxis = std::move(axis);
      else if (axis) valueAxis.reset(static_cast<TValueAxis*>(axis.release()));
    }
    if (categoryAxis && categoryTitle) categoryAxis->Caption = categoryTitle;
    if (valueAxis && valueTitle) valueAxis->Caption = valueTitle;
  });
  const TUIRectangle box = TUIRectangle::Create(parent.Long(2), parent.Long(6), parent.Long(10), parent.Long(14));
  return NewChartAxis(parent.Word(0), box, std::move(categoryAxis), std::move(valueAxis));
}

}  // namespace

const TxChartBaseRecord* ChartRecordAt(const TChartRecordList* list, int32_t index) {
  if (!list || index < 0 || index >= list->Count()) return nullptr;
  return dynamic_cast<const TxChartBaseRecord*>(list->GetItem(index));
}

TVxlChartFont GetFontXFont(const TxChartBaseRecord& fontX, const TFontRecordList& fonts) {
  TVxlChartFont font;
  font.Scale = 1.0;
  if (fonts.Count() > 0) font.Font = fonts.GetFont(fontX.Word(0));
  return font;
}

bool GetLastFontX(const TChartBaseRecord& record, const TFontRecordList* fonts, TVxlChartFont& font) {
  const TxChartBaseRecord* fontX = LastChildOfKind(record, kChartFontX);
  if (!fontX || !fonts) return false;
  font = GetFontXFont(*fontX, *fonts);
  return true;
}

std::unique_ptr<TChartLineOptions> GetLineOptions(const TxChartBaseRecord& lineFormat) {
  return std::make_unique<TChartLineOptions>(RgbAt(lineFormat, 0), lineFormat.Word(6), lineFormat.Word(4));
}

IChartFrameOptions ReadFrameOptions(const TChartRecordList* children) {
  IChartFrameOptions frame = NewChartFrameOptions(nullptr, nullptr, nullptr, false);
  ForEachChartChild(children, [&](const TxChartBaseRecord& r, int32_t index) {
    if (r.Id == kChartLineFormat) {
      frame->SetLineOptions(GetLineOptions(r));
    } else if (r.Id == kChartAreaFormat) {
      frame->SetFillOptions(std::make_unique<TChartFillOptions>(RgbAt(r, 0), r.Word(8), RgbAt(r, 4)));
      frame->SetInvertIfNegative(FlagBit(r.Byte(10), 1));
    } else if (r.Id == kChartGelFrame && !frame->GetShapeOptions()) {
      frame->SetShapeOptions(GetGelFrameShapeOptions(*children, index));
    }
  });
  return frame;
}

std::unique_ptr<TChartTextOptions> GetTextOptions(const TxChartBaseRecord& text, const TFontRecordList* fonts) {
  auto options = std::make_unique<TChartTextOptions>();
  static constexpr int32_t kHAlign[] = {1, 1, 2, 3, 5};
  static constexpr int32_t kVAlign[] = {0, 0, 1, 2, 3};
  const int32_t h = text.Byte(0), v = text.Byte(1);
  options->HAlign = h < 5 ? kHAlign[h] : 1;
  options->VAlign = v < 5 ? kVAlign[v] : 0;
  options->BackgroundMode = text.Byte(2);
  options->TextColor = std::make_unique<TChartFillOptions>(RgbAt(text, 4), 1, TUIColor::Empty());
  if (const TxChartBaseRecord* pos = LastChildOfKind(text, kChartPos))
    options->Position = TChartLabelPosition::Create(pos->Word(0), pos->SignedWord(16), pos->SignedWord(12),
                                                    pos->SignedWord(8), pos->SignedWord(4), pos->Word(2));
  options->X = Within4000(text.Long(8));
  options->Y = Within4000(text.Long(12));
  options->Width = Within4000(text.Word(16));
  options->Height = Within4000(text.Word(20));
  options->Rotation = uint8_t(text.Byte(30));
  GetLastFontX(text, fonts, options->Font);
  return options;
}

std::unique_ptr<TDataLabelOptions> GetLabelOptions(const TxChartBaseRecord& text) {
  auto options = std::make_unique<TDataLabelOptions>();
  const int32_t flags = text.Word(24);
  options->AutoColor = FlagBit(flags, 0);
  options->ShowLegendKey = FlagBit(flags, 1);
  options->ShowValue = FlagBit(flags, 2);
  options->AutoText = FlagBit(flags, 4);
  options->Deleted = FlagBit(flags, 6);
  options->ShowCategoryName = FlagBit(flags, 11) || FlagBit(flags, 14);
  options->ShowPercentage = FlagBit(flags, 12);
  options->ShowBubbleSize = FlagBit(flags, 13);
  options->Position = text.Word(28) & 0x0F;
  return options;
}

IDataLabel ReadDataLabel(const TxChartBaseRecord& text, const TChartReadContext& context, bool withValues,
                         bool withFormula) {
  IDataLabel label = NewDataLabel();
  label->SetTextOptions(GetTextOptions(text, nullptr));
  label->SetLabelOptions(GetLabelOptions(text));
  TDataLabelOptions& options = *label->GetLabelOptions();
  const TxChartBaseRecord* runs = nullptr;
  ForEachChartChild(text.Children(), [&](const TxChartBaseRecord& r, int32_t) {
    switch (r.Id) {
      case kChartDataLabExtContents: ApplyExtContents(r, options); break;
      case kChartFontX:
        if (context.Fonts) label->GetTextOptions()->Font = GetFontXFont(r, *context.Fonts);
        break;
      case kChartObjectLink:
        label->SetLinkedObject(r.Word(0));
        label->SetLinkVar1(r.Word(2));
        label->SetLinkVar2(r.SignedWord(4));
        break;
      case kChartFrame: label->SetFrame(ReadFrameOptions(r.Children())); break;
      case kChartALRuns: runs = &r; break;
      default: break;
    }
  });
  // The link of the text: its formula or literal, and the format of its own when bit 0 says so.
  const TChartRecordList* children = text.Children();
  for (int32_t i = 0; children && i < children->Count(); ++i) {
    const auto* link = dynamic_cast<const TChartAIRecord*>(children->GetItem(i));
    if (!link || link->LinkId() != 0) continue;
    if (withFormula) label->SetLinkFormula(link->GetFormulaText(context.Globals, children));
    if (withValues && !options.AutoText && context.Workbook) {
      std::vector<TCellValue> values;
      link->GetValues(*context.Workbook, values, nullptr, children, context.Sheet);
      label->SetValues(std::move(values));
    }
    if ((link->Options() & 1) && context.Formats) label->SetNumberFormat(context.Formats->GetFormat(link->NumberFormatIndex()));
  }
  if (runs && !label->GetValues().empty() && !options.AutoText) {
    std::vector<TCellValue> values;
    for (const TCellValue& value : label->GetValues())
      values.push_back(TCellValue::CreateRichString(WithRuns(*runs, value.ToString().Value, context.RunFonts)));
    label->SetValues(std::move(values));
  }
  return label;
}

std::unique_ptr<TLegendEntryOptions> GetLegendEntryOptions(const TxChartBaseRecord& legendXn,
                                                           const TFontRecordList* fonts, int32_t& entryIndex) {
  entryIndex = legendXn.SignedWord(0);
  const int32_t flags = legendXn.Word(2);
  std::unique_ptr<TChartTextOptions> textOptions;
  if (FlagBit(flags, 1))
    if (const TxChartBaseRecord* text = LastChildOfKind(legendXn, kChartText)) textOptions = GetTextOptions(*text, fonts);
  return std::make_unique<TLegendEntryOptions>(FlagBit(flags, 0), std::move(textOptions));
}

TShapePropsStream ReadShapePropsStream(const TxChartBaseRecord& record, TShapeXmlReader shapeXml) {
  // The object context at 12, the XML's byte count at 20 and the XML from 24.
  constexpr size_t kXmlAt = 24;
  TShapePropsStream stream;
  const size_t size = record.Data.size();
  if (size <= 15) return stream;
  const int32_t context = record.Word(12);
  stream.Kind = context == 0 ? 1 : context == 1 ? 2 : 0;
  stream.AutomaticFill = stream.AutomaticLine = true;
  stream.Empty = size == kXmlAt;
  if (size <= kXmlAt || !shapeXml) return stream;
  const size_t length = std::min<size_t>(size_t(record.Word(20)), size - kXmlAt);
  const IObjectProperties properties = CreateObjectProperties();
  try {
    shapeXml(std::string_view(reinterpret_cast<const char*>(record.Data.data()) + kXmlAt, length), *properties);
  } catch (const EVexiloException&) {  // damaged XML gives no explicit fill or line
    return stream;
  } catch (const EPlatformError&) {  // a value of the XML that is no number
    return stream;
  }
  stream.AutomaticFill = !properties->Fill || !properties->Fill->GetFill();
  stream.AutomaticLine = !properties->Line || !properties->Line->GetLineStyle();
  return stream;
}

std::unique_ptr<TChartSeriesOptions> ReadSeriesOptions(const TxChartBaseRecord* dataFormat, TShapeXmlReader shapeXml) {
  if (!dataFormat) return nullptr;
  const int32_t point = dataFormat->Word(0);
  auto options = std::make_unique<TChartSeriesOptions>(point == 0xFFFF ? -1 : point);
  const TChartRecordList* children = dataFormat->Children();
  ForEachChartChild(children, [&](const TxChartBaseRecord& r, int32_t index) {
    switch (r.Id) {
      case kChartLineFormat: options->LineOptions = SeriesLineOptions(r); break;
      case kChartMarkerFormat: options->MarkerOptions = MarkerOptions(r); break;
      case kChartAreaFormat: options->FillOptions = SeriesFillOptions(r); break;
      case kChartPieFormat: options->PieOptions = TChartSeriesPieOptions::Create(r.Word(0)); break;
      case kChartSerFmt: {
        const int32_t flags = r.Word(0);
        options->MiscOptions = TChartSeriesMiscOptions::Create(FlagBit(flags, 0), FlagBit(flags, 2), FlagBit(flags, 1));
        break;
      }
      case kChartGelFrame:
        if (!options->GelFrame) options->GelFrame = GetGelFrameShapeOptions(*children, index);
        break;
      case kChartShapePropsStream: ApplyShapePropsStream(r, shapeXml, *options); break;
      default: break;
    }
  });
  return options;
}

std::unique_ptr<TChartPlotArea> ReadPlotArea(const TxChartBaseRecord& axisParent) {
  const TChartRecordList* children = axisParent.Children();
  if (!children) return nullptr;
  const int32_t at = children->LastIndexOf(kChartPlotArea);
  const TxChartBaseRecord* frame = at >= 0 ? ChartRecordAt(children, at + 1) : nullptr;
  if (!frame || frame->Id != kChartFrame) return nullptr;
  return TChartPlotArea::Create(ReadFrameOptions(frame->Children()));
}

std::vector<IChartAxis> GetChartAxes(const TChartDef& chart, const TChartReadContext& context) {
  std::vector<IChartAxis> axes;
  const TxChartBaseRecord* root = chart.Chart();
  if (!root) return axes;
  ForEachChartChild(root->Children(), [&](const TxChartBaseRecord& r, int32_t) {
    if (r.Id == kChartAxisParent) axes.push_back(ReadAxisGroup(r, context));
  });
  return axes;
}

IChartLegend GetChartLegend(const TChartDef& chart, const TFontRecordList* fonts) {
  const TxChartBaseRecord* root = chart.Chart();
  if (!root) return nullptr;
  for (int32_t i = 0; root->Children() && i < root->Children()->Count(); ++i) {
    const TxChartBaseRecord* parent = ChartRecordAt(root->Children(), i);
    if (!parent || parent->Id != kChartAxisParent || !parent->Children()) continue;
    for (int32_t j = 0; j < parent->Children()->Count(); ++j) {
      const TxChartBaseRecord* format = ChartRecordAt(parent->Children(), j);
      if (!format || format->Id != kChartChartFormat) continue;
      const TxChartBaseRecord* legend = LastChildOfKind(*format, kChartLegend);
      if (!legend) continue;
      const TxChartBaseRecord* text = LastChildOfKind(*legend, kChartText);
      const TxChartBaseRecord* frame = LastChildOfKind(*legend, kChartFrame);
      return NewChartLegend(legend->Word(16), frame ? ReadFrameOptions(frame->Children()) : nullptr,
                            text ? GetTextOptions(*text, fonts) : nullptr, uint32_t(legend->Long(12)),
                            uint32_t(legend->Long(8)), uint32_t(legend->Long(4)), uint32_t(legend->Long(0)));
    }
  }
  return nullptr;
}

}  // namespace Vexilo
