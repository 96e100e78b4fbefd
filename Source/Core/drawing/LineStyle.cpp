/*
 * Compares, hashes, copies and builds line styles whose properties may each be absent. Comparison
 * goes property by property and stops at the first difference, telling absent from present before
 * it reads a value. The fill is a shared pointer, so it is compared through the fill helpers, not
 * by address, and gets a copy of its own only in Clone. The factories fill a fresh object and hand
 * it out as a pointer to const.
 */
#include "Core/drawing/LineStyle.h"

#include "Core/drawing/DrawingCompare.h"
#include "Core/text/Hashing.h"
#include "Core/text/NumberHelpers.h"

namespace Vexilo {

namespace {

// Absent before present; two present values as numbers.
template <class T>
int32_t CompareOptional(const Nullable<T>& a, const Nullable<T>& b) {
  if (a.HasValue() != b.HasValue()) return a.HasValue() ? 1 : -1;
  if (!a.HasValue()) return 0;
  // An arrow is a struct and cannot be cast to a number, so it brings its own order; widths and
  // enumerations take the numeric branch.
  if constexpr (std::is_same_v<T, TLineArrow>) {
    return a.Value.CompareTo(b.Value);
  } else {
    return CompareInt(int64_t(a.Value), int64_t(b.Value));
  }
}

// Absent gives 0, as does a present value of 0 such as TLineCap::Flat; the two share a hash
// although CompareTo tells them apart.
template <class T>
int32_t OptionalHash(const Nullable<T>& v) {
  return v.HasValue() ? int32_t(v.Value) : 0;
}

int32_t ArrowHash(const Nullable<TLineArrow>& arrow) {
  return arrow.HasValue() ? arrow.Value.GetHashCode() : TLineArrow{}.GetHashCode();
}

}  // namespace

// Style outweighs length and length outweighs width: {Triangle, Small, Large} sorts before
// {Triangle, Medium, Small}, because length 0 against 1 decides first.
int32_t TLineArrow::CompareTo(const TLineArrow& other) const {
  if (int32_t c = CompareInt(int32_t(Style), int32_t(other.Style))) return c;
  if (int32_t c = CompareInt(int32_t(Length), int32_t(other.Length))) return c;
  return CompareInt(int32_t(Width), int32_t(other.Width));
}

int32_t TLineArrow::GetHashCode() const { return HashValues({Style, Length, Width}); }

int32_t TEffectProperties::CompareTo(const TEffectProperties& other) const { return CompareOrdinal(Xml, other.Xml); }

ILineStyle TLineStyle::Clone() const {
  auto copy = std::make_shared<TLineStyle>(*this);
  // The member-wise copy still points to this line's fill, which has to be replaced while the copy
  // is not yet const.
  if (copy->Fill) copy->Fill = copy->Fill->CloneIntf();
  return copy;
}

IFillStyle TLineStyle::GetTransformedFill(const TDrawingColor& color) const {
  return Fill ? Fill->TransformColors(color) : nullptr;
}

int32_t TLineStyle::CompareTo(const TLineStyle* other) const {
  if (!other) return -1;
  if (int32_t c = CompareOptional(Width, other->Width)) return c;
  if (int32_t c = CompareOptional(PenAlignment, other->PenAlignment)) return c;
  if (int32_t c = CompareOptional(LineCap, other->LineCap)) return c;
  if (int32_t c = CompareOptional(CompoundType, other->CompoundType)) return c;
  if (int32_t c = CompareOptional(Dashing, other->Dashing)) return c;
  if (int32_t c = CompareOptional(Join, other->Join)) return c;
  if (int32_t c = CompareOptional(HeadArrow, other->HeadArrow)) return c;
  if (int32_t c = CompareOptional(TailArrow, other->TailArrow)) return c;
  if (int32_t c = CompareFills(Fill, other->Fill)) return c;
  // Counts come first, so one long extra element sorts before two short ones, and the loop cannot
  // index past the end of the other list.
  if (int32_t c = CompareInt(int64_t(ExtraXml.size()), int64_t(other->ExtraXml.size()))) return c;
  for (size_t i = 0; i < ExtraXml.size(); ++i) {
    if (int32_t c = CompareOrdinal(ExtraXml[i], other->ExtraXml[i])) return c;
  }
  return 0;
}

bool TLineStyle::Equals(const TLineStyle& other) const {
  return Width == other.Width && PenAlignment == other.PenAlignment && LineCap == other.LineCap &&
         CompoundType == other.CompoundType && Dashing == other.Dashing && Join == other.Join &&
         HeadArrow == other.HeadArrow && TailArrow == other.TailArrow && FillsEqual(Fill, other.Fill) &&
         ExtraXml == other.ExtraXml;
}

// Extra XML is left out along with the fill, so lines that differ only in these collide and Equals
// has to settle them.
int32_t TLineStyle::GetHashCode() const {
  return HashValues({OptionalHash(Width), OptionalHash(PenAlignment), OptionalHash(LineCap),
                     OptionalHash(CompoundType), OptionalHash(Dashing), OptionalHash(Join), ArrowHash(HeadArrow),
                     ArrowHash(TailArrow)});
}

bool LineStylesEqual(const ILineStyle& a, const ILineStyle& b) {
  if (!a || !b) return !a && !b;
  return a->Equals(*b);
}

// The empty width means absent, not 0 and not kDefaultLineWidth.
ILineStyle CreateLineStyle(IFillStyle fill) { return CreateLineStyleWithWidth(std::move(fill), {}); }

ILineStyle CreateLineStyleWithWidth(IFillStyle fill, Nullable<int32_t> width) {
  return CreateLineStyleFull(std::move(fill), width, {}, {}, {}, {}, {}, {}, {});
}

ILineStyle CreateLineStyleFull(IFillStyle fill, Nullable<int32_t> width, Nullable<TPenAlignment> penAlignment,
                               Nullable<TLineCap> lineCap, Nullable<TCompoundLineType> compoundType,
                               Nullable<TLineDashing> dashing, Nullable<TLineJoin> join,
                               Nullable<TLineArrow> headArrow, Nullable<TLineArrow> tailArrow) {
  auto line = std::make_shared<TLineStyle>();
  line->Fill = std::move(fill);
  line->Width = width;
  line->PenAlignment = penAlignment;
  line->LineCap = lineCap;
  line->CompoundType = compoundType;
  line->Dashing = dashing;
  line->Join = join;
  line->HeadArrow = headArrow;
  line->TailArrow = tailArrow;
  return line;
}

ILineStyle CreateLineStyleWithExtraXml(TLineStyle fields) { return std::make_shared<TLineStyle>(std::move(fields)); }

}  // namespace Vexilo
