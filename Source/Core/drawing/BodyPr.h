#pragma once
// The text-body properties of a shape (DrawingML bodyPr): insets, anchor and flags as the drawing
// layer uses them, and the element's XML as read, which is what is written back and compared.

#include <cstdint>
#include <memory>
#include <string>

namespace Vexilo {

class TBodyPr {
 public:
  TBodyPr(int64_t leftInset, std::u16string xml, bool upright, bool anchorCentred, int32_t anchor, int64_t bottomInset,
          int64_t rightInset, int64_t topInset)
      : LeftInset(leftInset), TopInset(topInset), RightInset(rightInset), BottomInset(bottomInset), Anchor(anchor),
        AnchorCentred(anchorCentred), Upright(upright), Xml(std::move(xml)) {}
  std::unique_ptr<TBodyPr> Clone() const { return std::make_unique<TBodyPr>(*this); }
  // Equal XML texts; the other fields take no part.
  bool Equals(const TBodyPr& other) const { return Xml == other.Xml; }
  int32_t GetHashCode() const;
  // 1 (centre) and 2 (bottom) as they are, anything else 0 (top).
  int32_t GetAnchor() const { return Anchor == 1 || Anchor == 2 ? Anchor : 0; }
  // The Office Drawing text anchor 0..5: the anchor, plus 3 when centred horizontally.
  int32_t GetVerticalAlignment() const { return GetAnchor() + (AnchorCentred ? 3 : 0); }

  int64_t LeftInset, TopInset, RightInset, BottomInset;  // EMU
  int32_t Anchor;  // "ctr" 1, "b" 2, "just" 3, "dist" 4, else 0
  bool AnchorCentred;
  bool Upright;
  std::u16string Xml;
};

// Null-safe equality of two body properties.
bool BodyPrEquals(const TBodyPr* a, const TBodyPr* b);

}  // namespace Vexilo
