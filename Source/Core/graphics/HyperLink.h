#pragma once
// How the engine hands out a hyperlink of a cell or a shape, and the registry through which the
// drawing model reads the stored bytes of a shape's hyperlink without depending on the binary
// record layer that knows their format: that layer registers its factory when the engine starts.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Vexilo {

enum class THyperLinkType : int32_t { hl_URL = 0, hl_LocalFile = 1, hl_UNC = 2, hl_CurrentWorkbook = 3 };

struct THyperLink {
  THyperLinkType LinkType = THyperLinkType::hl_URL;
  std::u16string Description;  // the text shown for the link
  std::u16string TargetFrame;
  std::u16string TextMark;  // the place inside the target (after "#")
  std::u16string Text;      // the target: address, file or path
  std::u16string Hint;      // the screen tip

  // Every text empty and the URL kind.
  void Init() { *this = THyperLink(); }
  // A URL with no description, frame, mark or target; the screen tip is not looked at.
  bool IsEmpty() const;
  bool operator==(const THyperLink&) const = default;
};

class THLinkFactory {
 public:
  virtual ~THLinkFactory() = default;
  // Reads a hyperlink from the body of a binary hyperlink record into link.
  virtual void CreateHyperLink(std::span<const uint8_t> body, THyperLink& link) = 0;
  // The stored bytes of a shape's hyperlink.
  virtual std::vector<uint8_t> CreateLinkData(const THyperLink& link) = 0;
};

// Frees the factory registered so far and registers this one.
void SetHLinkFactory(std::unique_ptr<THLinkFactory> factory);
// The registered factory; with none a general exception naming the module that registers it.
THLinkFactory& GetHLinkFactory();
void ClearHLinkFactory();

}  // namespace Vexilo
