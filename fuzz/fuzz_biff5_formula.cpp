// Formula tokens of Excel 95 and Pocket Excel files from arbitrary input, both ways: the first byte
// picks the direction and the string form, the next two the token length (reading), the rest are
// the tokens and their array values. Reading fails only with XlsErr 10 (or 4 for an end outside the
// data); what converts must fill its result exactly; writing never raises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/biff/Biff5FormulaConverter.h"
#include "XlsAdapter/workbook/References.h"

using namespace Vexilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const std::span<const uint8_t> bytes(data + 3, size - 3);
  TBiff5FormulaConverter converter;
  if ((data[0] & 1) == 0) {
    const auto form = (data[0] & 2) ? TBiff5FormulaConverter::TStringForm::Biff8
                                    : TBiff5FormulaConverter::TStringForm::CodePage;
    const TTextEncoding encoding = TTextEncoding::FromCodePage((data[0] & 4) ? 932 : 1252);
    TExternSheetList sheets;
    const int64_t end = data[1] | (data[2] << 8);
    try {
      converter.ConvertToBiff8(bytes, 0, encoding, form, sheets, end);
    } catch (const EVexiloXlsAdapterException& e) {
      if (e.ErrorCode() != int32_t(XlsErr::FormulaTokenNotSupported) &&
          e.ErrorCode() != int32_t(XlsErr::ErrorReadingRecords))
        std::abort();
      return 0;
    }
  } else {
    TReferences references;
    references.AddLocalRef(3, 0, 1);
    references.AddExternalRef(u"other.xls", u"S", u"S");
    converter.ConvertToPxl(bytes, 0, references);
  }
  if (converter.Result().size() != size_t(converter.ResultSize())) std::abort();
  return 0;
}
