#pragma once
// The items of a shared-strings part in the shapes spreadsheet writers give them, read straight from
// the XML reader's bytes: a text ("<t>", "<t xml:space="preserve">", "<t/>"; entities, character
// references, "_xHHHH_" escapes and line ends decoded as the reader decodes them) with its phonetic
// runs and properties, which are not kept. An item of any other shape (runs, markup or a tag written
// otherwise inside it, a text above the cell limit, an item past what the buffer can hold) is left
// to the element reader, which reads it as before, errors of damaged XML included.

#include <string>
#include <string_view>
#include <vector>

namespace Vexilo {

class TXmlReader;
class TSST;

class TSharedStringItemScan {
 public:
  // Over the reader of a part whose "sst" and "si" have no prefix and are of its default namespace.
  TSharedStringItemScan(TXmlReader& xml, TSST& sst) : xml_(xml), sst_(sst) {}

  // Between two children of "sst" (after its start tag, or the reader passed over the end tag of one):
  // the items that follow go into the table while they have a known shape; the reader stands before
  // the first tag it did not take. Whether it took any.
  bool TakeItems();
  // On the start tag of a non-empty "si": its content and end tag when of a known shape (true: the
  // item is in the table and the reader stands past the end tag), else false and nothing read.
  bool TakeItemContent();

  // What an item's content starting at the front of bytes (after "<si>") is: the number of bytes it
  // takes through its "</si>", with its text in text; or kOtherShape, or kIncomplete when bytes end
  // before the item can be told.
  static constexpr size_t kOtherShape = 0;
  static constexpr size_t kIncomplete = size_t(-1);
  static size_t ScanItemContent(std::string_view bytes, std::u16string& text);

 private:
  // The item content at the front of the reader's unread bytes, with more read once when they end
  // within it; kOtherShape for one left to the element reader.
  size_t ScanUnread(size_t from);
  // The texts of items taken and not yet in the table, which goes in order.
  void AddToBatch();
  void LoadBatch();

  TXmlReader& xml_;
  TSST& sst_;
  std::u16string text_;
  std::u16string batch_;
  std::vector<size_t> batchEnds_;
};

}  // namespace Vexilo
