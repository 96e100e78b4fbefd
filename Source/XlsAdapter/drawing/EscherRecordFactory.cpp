// Which class a record read from a file becomes: one table, by record type, for containers and
// atoms apart (a header is a container by its version nibble alone). Types without a class of their
// own are kept as plain containers or as bytes and written back unchanged.

#include <algorithm>
#include <iterator>

#include "XlsAdapter/drawing/ClientData.h"
#include "XlsAdapter/drawing/EscherBStoreRecord.h"
#include "XlsAdapter/drawing/EscherDggRecord.h"
#include "XlsAdapter/drawing/EscherHeaderAnchorRecord.h"
#include "XlsAdapter/drawing/EscherImageAnchorRecord.h"
#include "XlsAdapter/drawing/EscherOPTRecord.h"
#include "XlsAdapter/drawing/EscherShapeRecords.h"
#include "XlsAdapter/drawing/EscherRecord.h"
#include "XlsAdapter/drawing/EscherXlsxShapeRecord.h"

namespace Vexilo {

namespace {

using TEscherCreator = std::unique_ptr<TEscherRecord> (*)(const TEscherRecordHeader&, TEscherContainerRecord*,
                                                          bool headerImage);

template <class T>
std::unique_ptr<TEscherRecord> Create(const TEscherRecordHeader& header, TEscherContainerRecord* parent, bool) {
  return std::make_unique<T>(header, parent, parent ? parent->DwgCache : nullptr,
                             parent ? parent->DwgGroupCache : nullptr);
}

struct TEscherClass {
  int32_t Id;
  bool Container;
  TEscherCreator Creator;
};

// A header/footer picture drawing anchors its pictures by their size.
std::unique_ptr<TEscherRecord> CreateAnchor(const TEscherRecordHeader& header, TEscherContainerRecord* parent,
                                            bool headerImage) {
  if (headerImage) return Create<TEscherHeaderAnchorRecord>(header, parent, headerImage);
  return Create<TEscherImageAnchorRecord>(header, parent, headerImage);
}

// Sorted by (Container, Id). Align rules (0xF013) are kept as bytes: they tie no shape the engine
// moves, and copying them as bytes keeps a drawing that has one loadable.
constexpr TEscherClass kEscherClasses[] = {
    {0xF006, false, Create<TEscherDggRecord>},
    {0xF007, false, Create<TEscherBSERecord>},
    {0xF008, false, Create<TEscherDgRecord>},
    {0xF009, false, Create<TEscherSpgrRecord>},
    {0xF00A, false, Create<TEscherSpRecord>},
    {0xF00B, false, Create<TEscherOPTRecord>},
    {0xF00D, false, Create<TEscherClientTextBoxRecord>},
    {0xF00F, false, Create<TEscherChildAnchorRecord>},
    {0xF010, false, CreateAnchor},
    {0xF011, false, Create<TEscherClientDataRecord>},
    {0xF012, false, Create<TEscherConnectorRuleRecord>},
    {0xF014, false, Create<TEscherArcRuleRecord>},
    {0xF017, false, Create<TEscherCallOutRuleRecord>},
    {0xF11E, false, Create<TEscherSplitMenuRecord>},
    {0xF122, false, Create<TEscherXlsxShapeRecord>},
    {0xF001, true, Create<TEscherBStoreRecord>},
    {0xF003, true, Create<TEscherSpgrContainerRecord>},
    {0xF004, true, Create<TEscherSpContainerRecord>},
    {0xF005, true, Create<TEscherSolverContainerRecord>},
};

constexpr bool SortedByKind() {
  for (size_t i = 1; i < std::size(kEscherClasses); ++i) {
    const TEscherClass& a = kEscherClasses[i - 1];
    const TEscherClass& b = kEscherClasses[i];
    if (a.Container > b.Container || (a.Container == b.Container && a.Id >= b.Id)) return false;
  }
  return true;
}
static_assert(SortedByKind(), "the escher class table is searched by kind and id");

}  // namespace

std::unique_ptr<TEscherRecord> CreateEscherRecord(const TEscherRecordHeader& header, TEscherContainerRecord* parent,
                                                  bool headerImage) {
  const bool container = IsEscherContainerVersion(header.Pre);
  const auto it = std::lower_bound(std::begin(kEscherClasses), std::end(kEscherClasses), std::pair{container, header.Id},
                                   [](const TEscherClass& c, const std::pair<bool, int32_t>& key) {
                                     return c.Container != key.first ? c.Container < key.first : c.Id < key.second;
                                   });
  if (it != std::end(kEscherClasses) && it->Container == container && it->Id == header.Id)
    return it->Creator(header, parent, headerImage);
  if (container) return Create<TEscherContainerRecord>(header, parent, headerImage);
  return Create<TEscherDataRecord>(header, parent, headerImage);
}

}  // namespace Vexilo
