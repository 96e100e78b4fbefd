// Opens any bytes as a compound file and reads every stream, by path and by name, in pieces and again
// from a third of the way in; then writes a new file with the bytes as template and saves the root
// storage as a file of its own.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CleanRefusal.h"
#include "Core/streams/MemoryStream.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/ole2/Ole2File.h"

using namespace Vexilo;

namespace {

void ReadStreams(const TBytes& bytes) {
  TMemoryStream stream(bytes);
  TOle2File file(stream, true);
  if (file.IsNotCompoundFile()) return;
  std::vector<uint8_t> buffer(1000);
  std::vector<std::u16string> names = file.GetStreamNames();
  names.push_back(u"Workbook");
  names.push_back(u"Book");
  for (const std::u16string& name : names) {
    if (!file.SelectStreamEx(name, true)) continue;
    const int64_t size = file.StreamSize();
    std::vector<uint8_t> whole;
    for (int64_t left = size; left > 0;) {
      const int64_t take = left < 999 ? left : 999;
      file.Read(buffer.data(), take);
      whole.insert(whole.end(), buffer.begin(), buffer.begin() + take);
      left -= take;
    }
    // Going back reads the same bytes again; skipping forward reaches the end.
    const int64_t back = size / 3, again = std::min<int64_t>(size - back, 700);
    file.SetPosition(back);
    file.Read(buffer.data(), again);
    if (!std::equal(buffer.begin(), buffer.begin() + again, whole.begin() + back)) std::abort();
    file.SeekForward(size);
    if (!file.Eof(0)) std::abort();
  }
}

void WriteFromTemplate(const TBytes& bytes) {
  TMemoryStream source(bytes);
  TOle2File file(source, true);
  if (file.IsNotCompoundFile()) return;
  TMemoryStream target;
  file.PrepareForWrite(target, u"Workbook", {u"_VBA_PROJECT_CUR"});
  const std::vector<uint8_t> record = {0x09, 0x08, 0x04, 0x00, 0x00, 0x06, 0x05, 0x00};
  file.WriteRawMem(record, static_cast<int64_t>(record.size()));
  file.Finish();
  TMemoryStream written(target.Bytes());
  TOle2File back(written);
  back.SelectStream(u"Workbook");
}

void SaveRoot(const TBytes& bytes) {
  TMemoryStream source(bytes);
  TOle2File file(source, true);
  if (file.IsNotCompoundFile()) return;
  const std::vector<std::u16string> names = file.GetStreamNames();
  if (names.empty()) return;
  TMemoryStream target;
  try {
    file.SaveStorageToStream(names[0].substr(0, names[0].find(u'\0', 1)), target);
  } catch (const EAssertionFailed&) {
    // The target's own call named an entry that is no storage (the first entry of a damaged directory): the
    // save's refusal of a wrong argument, not of the file's bytes.
  }
}

// Every refusal of damaged bytes is an engine error: a platform error escaping here is a finding.
template <class TCall>
void Guarded(TCall call, const TBytes& bytes) {
  RanOrRefused([&] {
    call(bytes);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TBytes bytes(data, data + size);
  Guarded(ReadStreams, bytes);
  Guarded(WriteFromTemplate, bytes);
  Guarded(SaveRoot, bytes);
  return 0;
}
