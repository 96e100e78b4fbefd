/*
 * Gives fills, gradient definitions, picture fill modes and blips their order, equality, hashes
 * and copies, replaces placeholder colours and provides the factories. TFillStyle::CompareTo and
 * Equals match the kind first and then hand over to CompareSameKind, whose overrides cast the
 * other fill without a check. The order uses a tolerance for doubles, and Equals adds exact tests
 * for the kinds that hold them. Copying a fill clones the gradient definition or fill mode it
 * owns, while the picture is shared.
 */
#include "Core/drawing/FillStyle.h"

#include <cmath>

#include "Core/errors/CoreErrors.h"
#include "Core/drawing/DrawingCompare.h"
#include "Core/text/Hashing.h"
#include "Core/text/NumberHelpers.h"

namespace Vexilo {

namespace {

// Two absent rectangles tie. An absent rectangle is kept apart from one whose sides are all 0,
// which counts as present.
int32_t CompareOptionalRect(const TOptionalRelativeRect& a, const TOptionalRelativeRect& b) {
  if (a.HasValue() != b.HasValue()) return a.HasValue() ? 1 : -1;  // absent first
  return a.HasValue() ? a.Value.CompareTo(b.Value) : 0;
}

int32_t HashOptionalRect(const TOptionalRelativeRect& r) { return r.HasValue() ? r.Value.GetHashCode() : 0; }

void CheckStopPosition(double position) {
  // The negated form also refuses NaN, for which both comparisons are false. The ends 0 and 1 are
  // allowed.
  if (!(position >= 0 && position <= 1)) RaiseCoreError(VxlErr::ParameterOutOfRange, {u"Position", position, 0, 1});
}

}  // namespace

// ---- rectangles, stops ----------------------------------------------------------------------------

int32_t TDrawingRelativeRect::CompareTo(const TDrawingRelativeRect& other) const {
  if (int32_t c = CompareDouble(Left, other.Left)) return c;
  if (int32_t c = CompareDouble(Top, other.Top)) return c;
  if (int32_t c = CompareDouble(Right, other.Right)) return c;
  return CompareDouble(Bottom, other.Bottom);
}

int32_t TDrawingRelativeRect::GetHashCode() const { return HashValues({Left, Top, Right, Bottom}); }

// The position is checked before the stop is built, as SetPosition also does before storing, so
// both ways of setting it keep to 0..1.
TDrawingGradientStop TDrawingGradientStop::Create(const TDrawingColor& color, double position) {
  CheckStopPosition(position);
  TDrawingGradientStop stop;
  stop.Color = color;
  stop.position_ = position;
  return stop;
}

void TDrawingGradientStop::SetPosition(double position) {
  CheckStopPosition(position);
  position_ = position;
}

int32_t TDrawingGradientStop::CompareTo(const TDrawingGradientStop& other) const {
  // Position leads, so colour decides only between stops at the same place within the tolerance.
  if (int32_t c = CompareDouble(position_, other.position_)) return c;
  return Color.CompareTo(other.Color);
}

int32_t TDrawingGradientStop::GetHashCode() const {
  // Positions are fractions: rounded to an integer they only tell 0 from 1, which keeps the hash
  // in agreement with equality without hashing a double.
  return HashValues({int32_t(std::lround(position_)), Color.GetHashCode()});
}

// ---- gradient definitions --------------------------------------------------------------------------

std::unique_ptr<TDrawingGradientDef> TDrawingLinearGradient::Clone() const {
  return std::make_unique<TDrawingLinearGradient>(*this);
}

int32_t TDrawingLinearGradient::CompareTo(const TDrawingGradientDef* other) const {
  // The cast gives nullptr both for a null argument and for another kind of gradient, so the one
  // test below covers the two cases and this definition sorts first.
  const auto* o = AsDrawingLinearGradient(other);
  if (!o) return -1;
  if (int32_t c = CompareDouble(Angle, o->Angle)) return c;
  return CompareBool(Scaled, o->Scaled);
}

// Compares the angle exactly, unlike CompareTo: two angles within the tolerance tie in the order
// but are not equal here. TFillStyle::Equals depends on this stricter test.
bool TDrawingLinearGradient::Equals(const TDrawingGradientDef& other) const {
  const auto* o = AsDrawingLinearGradient(&other);
  return o && Angle == o->Angle && Scaled == o->Scaled;
}

int32_t TDrawingLinearGradient::GetHashCode() const { return HashValues({Angle, Scaled}); }

std::unique_ptr<TDrawingGradientDef> TDrawingPathGradient::Clone() const {
  return std::make_unique<TDrawingPathGradient>(*this);
}

int32_t TDrawingPathGradient::CompareTo(const TDrawingGradientDef* other) const {
  const auto* o = AsDrawingPathGradient(other);
  if (!o) return -1;
  // The rectangle outranks the path type, with an absent rectangle before a present one.
  if (int32_t c = CompareOptionalRect(FillToRect, o->FillToRect)) return c;
  return CompareInt(int32_t(Path), int32_t(o->Path));
}

bool TDrawingPathGradient::Equals(const TDrawingGradientDef& other) const {
  const auto* o = AsDrawingPathGradient(&other);
  return o && FillToRect == o->FillToRect && Path == o->Path;
}

int32_t TDrawingPathGradient::GetHashCode() const { return HashValues({HashOptionalRect(FillToRect), Path}); }

const TDrawingLinearGradient* AsDrawingLinearGradient(const TDrawingGradientDef* def) {
  return dynamic_cast<const TDrawingLinearGradient*>(def);
}

const TDrawingPathGradient* AsDrawingPathGradient(const TDrawingGradientDef* def) {
  return dynamic_cast<const TDrawingPathGradient*>(def);
}

// ---- picture fill modes ----------------------------------------------------------------------------

std::unique_ptr<TBlipFillMode> TBlipFillStretch::Clone() const { return std::make_unique<TBlipFillStretch>(*this); }

// A null argument or a tile mode fails the cast and gives -1, so the rectangle is read only from
// another stretch mode.
int32_t TBlipFillStretch::CompareTo(const TBlipFillMode* other) const {
  const auto* o = dynamic_cast<const TBlipFillStretch*>(other);
  return o ? FillRect.CompareTo(o->FillRect) : -1;
}

bool TBlipFillStretch::Equals(const TBlipFillMode& other) const {
  const auto* o = dynamic_cast<const TBlipFillStretch*>(&other);
  return o && FillRect == o->FillRect;
}

int32_t TBlipFillStretch::GetHashCode() const { return FillRect.GetHashCode(); }

std::unique_ptr<TBlipFillMode> TBlipFillTile::Clone() const { return std::make_unique<TBlipFillTile>(*this); }

int32_t TBlipFillTile::CompareTo(const TBlipFillMode* other) const {
  const auto* o = dynamic_cast<const TBlipFillTile*>(other);
  if (!o) return -1;
  if (int32_t c = CompareInt(int32_t(Alignment), int32_t(o->Alignment))) return c;
  if (int32_t c = CompareInt(int32_t(Flip), int32_t(o->Flip))) return c;
  if (int32_t c = CompareInt(OffsetX, o->OffsetX)) return c;
  if (int32_t c = CompareInt(OffsetY, o->OffsetY)) return c;
  // The scales are compared last and with a tolerance; the enums and offsets before them are
  // compared as integers.
  if (int32_t c = CompareDouble(ScaleX, o->ScaleX)) return c;
  return CompareDouble(ScaleY, o->ScaleY);
}

bool TBlipFillTile::Equals(const TBlipFillMode& other) const {
  const auto* o = dynamic_cast<const TBlipFillTile*>(&other);
  return o && Alignment == o->Alignment && Flip == o->Flip && OffsetX == o->OffsetX && OffsetY == o->OffsetY &&
         ScaleX == o->ScaleX && ScaleY == o->ScaleY;
}

// Hashes the same six fields that Equals compares, so a field added to one belongs in the other.
int32_t TBlipFillTile::GetHashCode() const { return HashValues({Alignment, Flip, OffsetX, OffsetY, ScaleX, ScaleY}); }

// ---- blips -----------------------------------------------------------------------------------------

int32_t TBlip::CompareTo(const TBlip* other) const {
  // A blip sorts before a missing one. TBlipFill::CompareSameKind returns 1 for the reverse case,
  // and the two must stay in step.
  if (!other) return -1;
  if (int32_t c = CompareInt(int32_t(compression_), int32_t(other->compression_))) return c;
  // Comparing sizes first settles most differing pictures without reading bytes and keeps the
  // index below inside both buffers. The same blip on both sides still has its bytes walked, as
  // there is no test for identity.
  if (int32_t c = CompareInt(int64_t(data_.size()), int64_t(other->data_.size()))) return c;
  for (size_t i = 0; i < data_.size(); ++i) {
    if (int32_t c = CompareByte(data_[i], other->data_[i])) return c;
  }
  if (int32_t c = CompareOrdinal(name_, other->name_)) return c;
  if (int32_t c = CompareOrdinal(contentType_, other->contentType_)) return c;
  if (int32_t c = CompareInt(int64_t(effects_.size()), int64_t(other->effects_.size()))) return c;
  for (size_t i = 0; i < effects_.size(); ++i) {
    if (int32_t c = CompareOrdinal(effects_[i], other->effects_[i])) return c;
  }
  return CompareOrdinal(link_, other->link_);
}

// The link goes into a copy because fills share blips through pointers to const; those already
// holding this one keep its old link.
std::shared_ptr<const TBlip> TBlip::WithLink(std::u16string link) const {
  auto copy = std::make_shared<TBlip>(*this);
  copy->link_ = std::move(link);
  return copy;
}

// Leaves out the bytes, effects and link. Equal blips still hash alike, while different pictures
// with the same compression, name and content type collide and are told apart by comparison.
int32_t TBlip::GetHashCode() const { return HashValues({compression_, name_, contentType_}); }

IBlip CreateBlip(TBlipCompression compression, std::vector<uint8_t> data, std::u16string name,
                 std::u16string contentType, std::vector<std::u16string> effects, int32_t blipId) {
  return std::make_shared<TBlip>(compression, std::move(data), std::move(name), std::move(contentType),
                                 std::move(effects), blipId);
}

// ---- fills -----------------------------------------------------------------------------------------

int32_t TFillStyle::CompareTo(const TFillStyle* other) const {
  if (!other) return -1;
  // Kinds must match before CompareSameKind runs, because its overrides use static_cast on the
  // other fill.
  if (int32_t c = CompareInt(int32_t(kind_), int32_t(other->kind_))) return c;
  return CompareSameKind(*other);
}

bool TFillStyle::Equals(const TFillStyle& other) const {
  // Fields that the order compares with a tolerance are compared exactly here, so equality is the
  // order's zero only where no double is involved; the kinds with doubles check exactly below.
  if (kind_ != other.kind_ || CompareSameKind(other) != 0) return false;
  // The kinds are known to match from here on, so As on the other fill gives the same type and can
  // be dereferenced.
  if (const auto* g = As<TGradientFill>()) {
    const auto& o = *other.As<TGradientFill>();
    if (!(g->GetTileRect() == o.GetTileRect()) || g->GetStops() != o.GetStops()) return false;
    // With at least one pointer null, comparing the pointers is true only when both are null, so a
    // gradient with a definition never equals one without.
    if (!g->GetGradientDef() || !o.GetGradientDef()) return g->GetGradientDef() == o.GetGradientDef();
    return g->GetGradientDef()->Equals(*o.GetGradientDef());
  }
  if (const auto* b = As<TBlipFill>()) {
    const auto& o = *other.As<TBlipFill>();
    if (!(b->GetSourceRect() == o.GetSourceRect())) return false;
    if (!b->GetFillMode() || !o.GetFillMode()) return b->GetFillMode() == o.GetFillMode();
    return b->GetFillMode()->Equals(*o.GetFillMode());
  }
  return true;
}

bool FillsEqual(const IFillStyle& a, const IFillStyle& b) {
  // Two missing fills are equal, but a missing fill differs from a TNoFill object.
  if (!a || !b) return !a && !b;
  return a->Equals(*b);
}

int32_t CompareFills(const IFillStyle& a, const IFillStyle& b) {
  // Passing a null b is fine, since CompareTo answers -1 for it. Together with the 1 below,
  // missing fills sort last.
  if (a) return a->CompareTo(b.get());
  return b ? 1 : 0;
}

IFillStyle TSolidFill::CloneIntf() const { return std::make_shared<TSolidFill>(color_); }

// Returns a new fill and leaves this one as it is, so a fill holding placeholders can be resolved
// again with another colour.
IFillStyle TSolidFill::TransformColors(const TDrawingColor& color) const {
  return std::make_shared<TSolidFill>(color_.ResolvePlaceholder(color));
}

int32_t TSolidFill::GetHashCode() const { return HashValues({GetFillKind(), color_.GetHashCode()}); }

int32_t TSolidFill::CompareSameKind(const TFillStyle& other) const {
  return color_.CompareTo(static_cast<const TSolidFill&>(other).color_);
}

IFillStyle TGradientFill::CloneIntf() const {
  // The definition is owned by one fill and has to be cloned; a missing one stays missing.
  return std::make_shared<TGradientFill>(tileRect_, rotateWithShape_, flip_, stops_,
                                         gradientDef_ ? gradientDef_->CloneValue() : nullptr);
}

IFillStyle TGradientFill::TransformColors(const TDrawingColor& color) const {
  TDrawingGradientStops stops = stops_;
  // Works on a copy of the stops, changing colours and leaving positions alone.
  for (TDrawingGradientStop& stop : stops) stop.Color = stop.Color.ResolvePlaceholder(color);
  return std::make_shared<TGradientFill>(tileRect_, rotateWithShape_, flip_, std::move(stops),
                                         gradientDef_ ? gradientDef_->CloneValue() : nullptr);
}

int32_t TGradientFill::GetHashCode() const {
  int32_t stops = 0;
  // XOR makes the hash ignore the order of stops, and two identical stops cancel to 0. Such fills
  // merely share a hash; comparison goes through the stops in order.
  for (const TDrawingGradientStop& stop : stops_) stops ^= stop.GetHashCode();
  return HashValues({GetFillKind(), HashOptionalRect(tileRect_), rotateWithShape_, flip_, stops,
                     gradientDef_ ? gradientDef_->GetHashCode() : 0});
}

int32_t TGradientFill::CompareSameKind(const TFillStyle& other) const {
  const auto& o = static_cast<const TGradientFill&>(other);
  if (int32_t c = CompareOptionalRect(tileRect_, o.tileRect_)) return c;
  if (int32_t c = CompareBool(rotateWithShape_, o.rotateWithShape_)) return c;
  if (int32_t c = CompareInt(int32_t(flip_), int32_t(o.flip_))) return c;
  if (int32_t c = CompareInt(int64_t(stops_.size()), int64_t(o.stops_.size()))) return c;
  for (size_t i = 0; i < stops_.size(); ++i) {
    if (int32_t c = stops_[i].CompareTo(o.stops_[i])) return c;
  }
  // Two gradients without a definition tie here, and the test keeps the call below from going
  // through a null pointer.
  if (!gradientDef_) return o.gradientDef_ ? -1 : 0;
  return gradientDef_->CompareTo(o.gradientDef_.get());
}

IFillStyle TPatternFill::CloneIntf() const { return std::make_shared<TPatternFill>(foreground_, background_, pattern_); }

IFillStyle TPatternFill::TransformColors(const TDrawingColor& color) const {
  return std::make_shared<TPatternFill>(foreground_.ResolvePlaceholder(color), background_.ResolvePlaceholder(color),
                                        pattern_);
}

int32_t TPatternFill::GetHashCode() const {
  return HashValues({GetFillKind(), foreground_.GetHashCode(), background_.GetHashCode(), pattern_});
}

int32_t TPatternFill::CompareSameKind(const TFillStyle& other) const {
  const auto& o = static_cast<const TPatternFill&>(other);
  if (int32_t c = foreground_.CompareTo(o.foreground_)) return c;
  if (int32_t c = background_.CompareTo(o.background_)) return c;
  return CompareInt(pattern_, o.pattern_);
}

IFillStyle TBlipFill::CloneIntf() const {
  // Blips never change: the copy shares it, and owns its own fill mode.
  return std::make_shared<TBlipFill>(dpi_, rotateWithShape_, blip_, fillMode_ ? fillMode_->Clone() : nullptr,
                                     sourceRect_);
}

// The picture is not part of the hash, so fills that differ only in their blip collide and need
// Equals to tell them apart.
int32_t TBlipFill::GetHashCode() const {
  return HashValues({GetFillKind(), dpi_, rotateWithShape_, HashOptionalRect(sourceRect_),
                     fillMode_ ? fillMode_->GetHashCode() : 0});
}

int32_t TBlipFill::CompareSameKind(const TFillStyle& other) const {
  const auto& o = static_cast<const TBlipFill&>(other);
  if (int32_t c = CompareInt(dpi_, o.dpi_)) return c;
  if (int32_t c = CompareBool(rotateWithShape_, o.rotateWithShape_)) return c;
  // A missing picture sorts after a present one, while a missing source rectangle or fill mode
  // sorts first.
  if (blip_) {
    if (int32_t c = blip_->CompareTo(o.blip_.get())) return c;
  } else if (o.blip_) {
    return 1;
  }
  if (int32_t c = CompareOptionalRect(sourceRect_, o.sourceRect_)) return c;
  // A missing fill mode sorts before one that exists.
  if (!fillMode_) return o.fillMode_ ? -1 : 0;
  return fillMode_->CompareTo(o.fillMode_.get());
}

IFillStyle CreateNoFill() { return std::make_shared<TNoFill>(); }
IFillStyle CreateGroupFill() { return std::make_shared<TGroupFill>(); }
IFillStyle CreateSolidFill(const TDrawingColor& color) { return std::make_shared<TSolidFill>(color); }

// Takes over the gradient definition, so the caller's pointer is empty afterwards; a null
// definition is accepted.
IFillStyle CreateGradientFill(TOptionalRelativeRect tileRect, bool rotateWithShape, TFlipMode flip,
                              TDrawingGradientStops stops, std::unique_ptr<TDrawingGradientDef> gradientDef) {
  return std::make_shared<TGradientFill>(tileRect, rotateWithShape, flip, std::move(stops), std::move(gradientDef));
}

IFillStyle CreatePatternFill(const TDrawingColor& foreground, const TDrawingColor& background,
                             TDrawingPattern pattern) {
  return std::make_shared<TPatternFill>(foreground, background, pattern);
}

IFillStyle CreateBlipFill(int32_t dpi, bool rotateWithShape, const IBlip& blip,
                          std::unique_ptr<TBlipFillMode> fillMode, TOptionalRelativeRect sourceRect) {
  // A null blip is passed on as null; the test is needed because Clone is called through the
  // pointer.
  return std::make_shared<TBlipFill>(dpi, rotateWithShape, blip ? blip->Clone() : nullptr, std::move(fillMode),
                                     sourceRect);
}

// Stands in for a colour that is supplied later: TransformColors replaces it through
// ResolvePlaceholder.
TDrawingColor PlaceholderColor() { return TDrawingColor::FromTheme(TDrawingColor::kPlaceholderTheme); }

}  // namespace Vexilo
