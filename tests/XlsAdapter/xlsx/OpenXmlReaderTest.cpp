// The Open XML reader: opening packages and parts, markup compatibility, element walking and the
// typed attribute readers.
#include <gtest/gtest.h>

#include <string>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace {

using namespace testing;

// Reader behaviour is checked here on small inputs built in memory: whole packages through
// TPackageUnderTest, bare XML through TXmlUnderTest. The reader is a forward-only cursor, so the
// tests follow where it stands: reading or skipping an element leaves it on the tag after that
// element, and the next check starts from there. Markup compatibility is tested by flattening a
// walk into one string of names, which shows a leaked or lost branch at once. Failures are
// compared by error code through ErrorOf, or by exception type.
const std::string kMcNamespace = "http://schemas.openxmlformats.org/markup-compatibility/2006";

// The tags NextTag reports until the end: names, end tags marked with "/".
std::string Trace(TOpenXmlReader& reader) {
  // The body runs before the first NextTag because a fresh TXmlUnderTest already stands on its
  // root tag. An element written as <b/> gives a single "b", while <c>t</c> gives "c /c"; a name
  // in a namespace carries its URI in front, as in "urn:x:foo".
  std::string out;
  do {
    if (!out.empty()) out += ' ';
    out += reader.IsEndTag() ? "/" : "";
    out += reader.ElementNameUtf8();
  } while (reader.NextTag());
  return out;
}

// The root binds the prefixes mc and x, so a body may use both without declaring them. It also
// frames a full trace with "r" and "/r", which proves that the walk came back out to the root.
std::string Doc(const std::string& body) {
  return "<r xmlns:mc=\"" + kMcNamespace + "\" xmlns:x=\"urn:x\">" + body + "</r>";
}

TEST(OpenXmlReader, OpensPackagesAndRefusesWhatIsNone) {
  TPackageUnderTest good(WorkbookPackage({}));
  EXPECT_FALSE(good.Reader.NotAPackage());
  EXPECT_EQ(good.Reader.MainPartName(), u"/xl/workbook.xml");

  // A stream that is no zip does not make the constructor throw; the caller has to ask NotAPackage
  // before using the reader.
  TMemoryStream ole(TBytes{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1});
  TOpenXmlReader notZip(ole, true, u"a.xls");
  EXPECT_TRUE(notZip.NotAPackage());
  // Three bytes are too few for even a zip signature, so a stream that ends early must give the
  // same answer instead of a read error.
  TMemoryStream tiny(TBytes{0x50, 0x4B, 0x03});
  EXPECT_TRUE(TOpenXmlReader(tiny, true, u"").NotAPackage());

  // Without the officeDocument relationship: a structure error only when it is to be followed.
  const TBytes noMain = ZipOf({{"[Content_Types].xml", "<Types xmlns=\"urn:t\"/>"},
                               {"_rels/.rels", "<Relationships xmlns=\"" + kRelsNs + "\"/>"}});
  // Two streams over the same bytes, so that the second reader does not depend on the position at
  // which the first one stopped.
  TMemoryStream a(noMain), b(noMain);
  EXPECT_EQ(ErrorOf([&] { TOpenXmlReader r(a, true, u""); }), int32_t(XlsErr::ErrorReadingRecords));
  // The last argument turns off following the relationship: construction succeeds and the main
  // part name stays empty.
  TOpenXmlReader unfollowed(b, true, u"", TOpenXmlReader::kMissingPartIsError, false, false);
  EXPECT_EQ(unfollowed.MainPartName(), u"");
}

TEST(OpenXmlReader, MainPartReportsMacrosAndTemplates) {
  struct Case {
    std::string type;
    bool macros, isTemplate;
  } cases[] = {
      {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml", false, false},
      {"application/vnd.ms-excel.sheet.macroEnabled.main+xml", true, false},
      {"application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml", false, true},
      {"application/vnd.ms-excel.template.macroEnabled.main+xml", true, true},
  };
  for (const Case& c : cases) {
    TPackageUnderTest p(WorkbookPackage({}, c.type));
    // Both flags start as the opposite of what is expected, so an OpenMainPart that left one of
    // them unset would fail the case.
    bool macros = !c.macros, isTemplate = !c.isTemplate;
    p.Reader.OpenMainPart(macros, isTemplate);
    EXPECT_EQ(macros, c.macros) << c.type;
    EXPECT_EQ(isTemplate, c.isTemplate) << c.type;
    // OpenMainPart stops before the root element; the first NextTag reaches it.
    ASSERT_TRUE(p.Reader.NextTag());
    EXPECT_EQ(p.Reader.ElementName(), u"workbook");
  }
}

TEST(OpenXmlReader, AlternateContentReadsAsItsFallback) {
  // The Choice nests one element in another, so passing over it at the wrong depth would put
  // "urn:x:deep" or an extra end tag into the trace.
  const std::string choice = "<mc:Choice Requires=\"x\"><x:new><x:deep/></x:new></mc:Choice>";
  struct Case {
    std::string body, tags;
  } cases[] = {
      {"<mc:AlternateContent>" + choice + "<mc:Fallback><x:foo/></mc:Fallback></mc:AlternateContent><b/>",
       "r urn:x:foo b /r"},
      // No Fallback: the element vanishes.
      {"<mc:AlternateContent>" + choice + "</mc:AlternateContent><b/>", "r b /r"},
      {"<a/><mc:AlternateContent/><b/>", "r a b /r"},
      // Inside a Fallback, another one resolves the same way.
      {"<mc:AlternateContent><mc:Fallback><mc:AlternateContent>" + choice +
           "<mc:Fallback><c>t</c></mc:Fallback></mc:AlternateContent></mc:Fallback></mc:AlternateContent>",
       "r c /c /r"},
      // Any prefix: the namespace decides what a Fallback is.
      {"<q:AlternateContent xmlns:q=\"" + kMcNamespace + "\"><q:Choice/><q:Fallback><d/></q:Fallback></q:AlternateContent>",
       "r d /r"},
  };
  for (const Case& c : cases) {
    TXmlUnderTest t(Doc(c.body));
    EXPECT_EQ(Trace(*t.Reader), c.tags) << c.body;
  }
}

// An element the part reader takes from a Choice comes from the first Choice that holds it, the
// other branches passed over; any other AlternateContent still reads as its Fallback. One a raw read
// left unresolved resolves the same way; read whole as XML, the element leaves the walk of its
// parent going on after the AlternateContent.
TEST(OpenXmlReader, ChoiceElementsComeFromTheirChoice) {
  // Both branches hold an element of the same name and differ only in its child, so "old" or "new"
  // in the trace tells which branch was read.
  const std::string fallback = "<mc:Fallback><controls><old/></controls></mc:Fallback>";
  const std::string choice = "<mc:Choice Requires=\"x\"><controls><new/></controls></mc:Choice>";
  struct Case {
    std::string body, tags;
  } cases[] = {
      {"<mc:AlternateContent>" + choice + fallback + "</mc:AlternateContent><b/>", "r controls new /controls b /r"},
      {"<mc:AlternateContent>" + choice + "</mc:AlternateContent><b/>", "r controls new /controls b /r"},
      // A Choice holding something else gives way to the next one, or to the Fallback.
      {"<mc:AlternateContent><mc:Choice Requires=\"x\"><x:new/></mc:Choice>" + fallback + "</mc:AlternateContent><b/>",
       "r controls old /controls b /r"},
      {"<mc:AlternateContent><mc:Choice Requires=\"x\"><x:new/></mc:Choice>" + choice + fallback +
           "</mc:AlternateContent>",
       "r controls new /controls /r"},
      {"<mc:AlternateContent><mc:Choice Requires=\"x\"><x:new/></mc:Choice></mc:AlternateContent><b/>", "r b /r"},
  };
  for (const Case& c : cases) {
    TXmlUnderTest t(Doc(c.body));
    // Has to be set before the walk reaches the AlternateContent, since the branch is chosen when
    // that tag is met.
    t.Reader->SetChoiceElements({"controls"});
    EXPECT_EQ(Trace(*t.Reader), c.tags) << c.body;
  }

  TXmlUnderTest whole(Doc("<w><a/><mc:AlternateContent>" + choice + fallback + "</mc:AlternateContent><b/></w><z/>"));
  whole.Reader->SetChoiceElements({"controls"});
  ASSERT_TRUE(whole.Reader->NextTag());
  std::string seen, kept;
  TXlsxElementWalk walk(*whole.Reader);
  while (walk.Next()) {
    // After the raw read of "a" the AlternateContent comes unresolved.
    if (whole.Reader->IsAlternateContentStart()) {
      // Resolving puts the reader on the content of the chosen branch. The loop goes round without
      // reading anything, and the next walk.Next() offers that "controls" element instead of
      // stepping over it.
      ASSERT_TRUE(whole.Reader->ResolveAlternateContent());
      continue;
    }
    seen += std::string(whole.Reader->ElementNameUtf8()) + " ";
    const std::u16string xml = whole.Reader->ReadElementXml();
    // Only the XML of "controls" is kept, to show that the raw read took the Choice's element
    // without the Fallback's.
    if (seen.ends_with("controls ")) kept = ToUtf8(xml);
  }
  EXPECT_EQ(seen, "a controls b ");
  EXPECT_EQ(kept, "<controls><new/></controls>");
  // The walk has also consumed the end tag of "w", so the reader stands on the sibling after the
  // parent.
  EXPECT_EQ(whole.Reader->ElementNameUtf8(), "z");
}

TEST(OpenXmlReader, ManyAlternateContentsInARowCostNoStack) {
  std::string body;
  // Without a Fallback each of these yields nothing and the reader must go straight on to the
  // next. Were that done by recursion, one NextTag call would nest 50000 levels deep before
  // reaching "z".
  for (int i = 0; i < 50000; ++i) body += "<mc:AlternateContent><mc:Choice/></mc:AlternateContent>";
  TXmlUnderTest t(Doc(body + "<z/>"));
  EXPECT_EQ(Trace(*t.Reader), "r z /r");
}

TEST(OpenXmlReader, AlternateContentAfterTextIsAnUnknownChildAfterALeafItIsResolved) {
  const std::string ac = "<mc:AlternateContent><mc:Fallback><f/></mc:Fallback></mc:AlternateContent>";
  TXmlUnderTest text(Doc("<t>abc</t>" + ac));
  ASSERT_TRUE(text.Reader->NextTag());
  EXPECT_EQ(text.Reader->ReadElementText(), u"abc");
  // After ReadElementText the cursor is on the AlternateContent itself, reported under its full
  // name. A loop that reads leaf texts therefore has to resolve it or treat it as an unknown
  // child.
  EXPECT_EQ(text.Reader->ElementNameUtf8(), kMcNamespace + ":AlternateContent");

  TXmlUnderTest leaf(Doc("<v a=\"1\"/>" + ac));
  ASSERT_TRUE(leaf.Reader->NextTag());
  // SkipLeafElement moves on the way NextTag does, so the same AlternateContent is already
  // resolved and the reader lands inside its Fallback.
  leaf.Reader->SkipLeafElement();
  EXPECT_EQ(leaf.Reader->ElementNameUtf8(), "f");
}

TEST(OpenXmlReader, SkipElementCountsNesting) {
  // The inner a, written with start and end tag, does not end the skip of the outer one.
  TXmlUnderTest t(Doc("<a><a></a><b/><a><a/></a></a><c/>"));
  ASSERT_TRUE(t.Reader->NextTag());
  // Open elements on the way: outer a 1, inner a 2, its end 1, b no change, the next a 2, its
  // empty a no change, then two end tags bring 1 and 0. Only at 0 is the skip over, which leaves
  // the reader on "c".
  t.Reader->SkipElement();
  EXPECT_EQ(t.Reader->ElementNameUtf8(), "c");

  TXmlUnderTest cut("<r><a><b></b>");
  ASSERT_TRUE(cut.Reader->NextTag());
  EXPECT_NE(ErrorOf([&] { cut.Reader->SkipElement(); }), -1);
}

TEST(OpenXmlReader, ElementWalkVisitsChildrenAndStopsAtCutOffParts) {
  TXmlUnderTest t(Doc("<a><b/><c><d/></c><e/></a><f/>"));
  ASSERT_TRUE(t.Reader->NextTag());
  std::string seen;
  TXlsxElementWalk walk(*t.Reader);
  while (walk.Next()) {
    seen += t.Reader->ElementNameUtf8();
    // The loop body must consume the child, as the walk does not do it. Reading "c" whole takes
    // its "d" along, which is why "d" is not visited.
    t.Reader->ReadElementXml();
  }
  EXPECT_EQ(seen, "bce");
  EXPECT_EQ(t.Reader->ElementNameUtf8(), "f");

  // A part that ends inside the element is a structure error, not a loop on the last tag.
  TXmlUnderTest cut("<r><a><b/><c x=\"1\">");
  ASSERT_TRUE(cut.Reader->NextTag());
  EXPECT_EQ(ErrorOf([&] {
              TXlsxElementWalk w(*cut.Reader);
              while (w.Next()) cut.Reader->SkipLeafElement();
            }),
            int32_t(XlsErr::ErrorReadingRecords));

  // An end tag that closes something else than the element being read.
  TXmlUnderTest wrong("<r><a></a></r>");
  // The first NextTag reaches the start of "a", the second its end tag, which is where
  // ConsumeEndTag is asked for another name.
  ASSERT_TRUE(wrong.Reader->NextTag() && wrong.Reader->NextTag());
  EXPECT_EQ(ErrorOf([&] { wrong.Reader->ConsumeEndTag("b"); }), int32_t(XlsErr::ErrorReadingRecords));
}

TEST(OpenXmlReader, TypedAttributes) {
  TXmlUnderTest t(
      "<e p1=\"50%\" p2=\"50000\" m1=\"2.54cm\" m2=\"25.4mm\" m3=\"1in\" m4=\"72pt\" m5=\"6pc\" m6=\"914400\" "
      "m7=\"1IN\" ang=\"5400000\" b1=\"1\" b2=\"off\" b3=\"True\" hex=\"FF0000FF\" i=\" 42\" big=\"99999999999\" "
      "d=\"1.5e2\" ranges=\"A1  B2:C3\" one=\"A1\" col=\"B:B\" empty=\"\"/>");
  TOpenXmlReader& r = *t.Reader;
  // Two spellings of one half: 50% is 50 / 100, and a plain number counts in 1/100000, so 50000 /
  // 100000.
  EXPECT_DOUBLE_EQ(r.GetPercentAttribute("p1"), 0.5);
  EXPECT_DOUBLE_EQ(r.GetPercentAttribute("p2"), 0.5);
  EXPECT_DOUBLE_EQ(r.GetPercentAttribute("none"), 0);
  // Six spellings of one inch, 914400 EMU; a number without a unit is already in EMU. The default
  // of -1 would show if an attribute were not read at all.
  for (const char* m : {"m1", "m2", "m3", "m4", "m5", "m6"})
    EXPECT_EQ(r.GetMeasureAttribute(m, TDrawingCoordinate::Create(-1)).Emu, 914400) << m;
  // Units are matched by case, so "IN" is refused although "in" is accepted.
  EXPECT_THROW(r.GetMeasureAttribute("m7", {}), EConvertError);
  // Angles are stored in 1/60000 of a degree: 5400000 / 60000 = 90.
  EXPECT_DOUBLE_EQ(r.GetAngleAttribute("ang", 0), 90);
  EXPECT_TRUE(r.GetBoolAttribute("b1", false));
  EXPECT_FALSE(r.GetBoolAttribute("b2", true));
  // "True" is refused, not read as the default. In ErrorOf's result the VxlErr codes are offset by
  // 1000, the XlsErr codes are not.
  EXPECT_EQ(ErrorOf([&] { r.GetBoolAttribute("b3", false); }), 1000 + int32_t(VxlErr::InvalidCellValue));
  // An attribute that is present but empty counts as absent: the default comes back, and
  // HasAttribute denies it below.
  EXPECT_TRUE(r.GetBoolAttribute("empty", true));
  // The value is above the 32-bit signed range and must come back positive, so the result is 64
  // bits wide.
  EXPECT_EQ(r.GetHexAttribute("hex", -1), 4278190335LL);
  EXPECT_EQ(r.GetHexAttribute("none", -1), -1);
  EXPECT_EQ(r.GetIntAttribute("i", 0), 42);
  // 99999999999 is beyond 2147483647: the 32-bit reader throws instead of wrapping, and the 64-bit
  // one reads it.
  EXPECT_THROW(r.GetIntAttribute("big", 0), EConvertError);
  EXPECT_EQ(r.GetInt64Attribute("big", 0), 99999999999LL);
  EXPECT_EQ(r.GetInt64Attribute("none", -5), -5);
  EXPECT_DOUBLE_EQ(r.GetDoubleAttribute("d", 0), 150);
  EXPECT_FALSE(r.HasAttribute("empty"));

  // The flag chooses one-based coordinates: with false "A1" is row 0, column 0, with true it is 1,
  // 1. The double blank between the ranges adds no empty entry.
  const std::vector<TXlsCellRange> ranges = r.GetRangeListAttribute("ranges", false);
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0], TXlsCellRange::Create(0, 0, 0, 0));
  EXPECT_EQ(ranges[1], TXlsCellRange::Create(1, 1, 2, 2));
  EXPECT_EQ(r.GetRangeAttribute("one", true), TXlsCellRange::Create(1, 1, 1, 1));
  // A whole column has no row numbers, so its rows run from the first to the last of the sheet.
  EXPECT_EQ(r.GetRangeAttribute("col", false), TXlsCellRange::Create(0, 1, kSheetRowCount - 1, 1));
  EXPECT_TRUE(r.GetRangeAttribute("none", false).IsNull());
  EXPECT_EQ(r.GetCellRefAttribute("one").GetA1Text(), u"A1");
  EXPECT_TRUE(r.GetCellRefAttribute("none").IsEmpty());
}

TEST(OpenXmlReader, NamespacesOfElementsAndAttributes) {
  TXmlUnderTest t("<r xmlns=\"urn:main\" xmlns:q=\"urn:q\" xmlns:rel=\"" + std::string(kRelTypes).substr(0, kRelTypes.size() - 1) +
                  "\"><q:a q:v=\"1\" v=\"2\" rel:id=\"rId7\"/></r>");
  ASSERT_TRUE(t.Reader->NextTag());
  EXPECT_EQ(t.Reader->ElementName(), u"urn:q:a");
  EXPECT_EQ(t.Reader->RawElementName(), u"q:a");
  // The element has two attributes with the local name "v"; the namespace picks the one with the
  // value 1.
  EXPECT_EQ(t.Reader->GetAttributeNs(u"v", u"urn:q"), u"1");
  EXPECT_EQ(t.Reader->GetRelIdAttribute(u"id"), u"rId7");
  const std::vector<TXlsxAttribute> atts = t.Reader->GetAttributes();
  ASSERT_EQ(atts.size(), 3u);
  EXPECT_EQ(atts[0], (TXlsxAttribute{u"urn:q", u"v", u"1", u"q"}));
  // A default namespace does not apply to attributes, so the unprefixed one has an empty namespace
  // although the root declares "urn:main".
  EXPECT_EQ(atts[1], (TXlsxAttribute{u"", u"v", u"2", u""}));
}

const std::string kPart = "<x xmlns=\"" + kMainNs + "\"><a/><b/></x>";

TEST(OpenXmlReader, RelatedAndNestedPartsKeepTheirPlace) {
  // Targets are resolved against the folder of the part, /xl/parts. The second one climbs three
  // levels where only two exist, and stops at the package root: /up.xml.
  const std::string nestedRels = "<Relationships xmlns=\"" + kRelsNs + "\"><Relationship Id=\"n1\" Type=\"t\" Target=\"../other/n.xml\"/>"
                                 "<Relationship Id=\"n2\" Type=\"t\" Target=\"../../../up.xml\"/></Relationships>";
  TPackageUnderTest p(WorkbookPackage({{"xl/styles.xml", "styles", kPart},
                                       {"xl/parts/_rels/s.xml.rels", "", nestedRels},
                                       {"xl/parts/s.xml", "sharedStrings", kPart},
                                       {"xl/other/n.xml", "", "<n xmlns=\"" + kMainNs + "\"><m/></n>"},
                                       {"up.xml", "", "<u/>"}}));
  TOpenXmlReader& r = p.Reader;
  r.OpenStylesPart();
  ASSERT_TRUE(r.NextTag());
  EXPECT_EQ(r.CurrentPart()->PartName(), u"/xl/styles.xml");
  // Opening another part replaces the current one, even with the styles part only just begun.
  r.OpenSharedStringsPart();
  ASSERT_TRUE(r.NextTag() && r.NextTag());
  EXPECT_EQ(r.ElementNameUtf8(), "a");
  EXPECT_EQ(r.GetRelationshipTargets(u"t"), (std::vector<std::u16string>{u"/xl/other/n.xml", u"/up.xml"}));

  // OpenNestedPart saves the place in the outer part, and PopState brings it back. The two must be
  // paired: a PopState with nothing saved throws, as checked below.
  r.OpenNestedPart(u"n1", kSpreadsheetMLNamespaceUri);
  ASSERT_TRUE(r.NextTag() && r.NextTag());
  EXPECT_EQ(r.ElementNameUtf8(), "m");
  r.PopState();
  EXPECT_EQ(r.ElementNameUtf8(), "a");  // where the outer part's reading stopped
  ASSERT_TRUE(r.NextTag());
  EXPECT_EQ(r.ElementNameUtf8(), "b");
  EXPECT_THROW(r.PopState(), EPlatformError);

  // A relationship type the workbook does not have leaves no part open.
  r.OpenConnectionsPart();
  EXPECT_FALSE(r.NextTag());
  EXPECT_TRUE(r.Eof());
}

TEST(OpenXmlReader, PartBytesAndMissingParts) {
  const std::string rels = "<Relationships xmlns=\"" + kRelsNs + "\"><Relationship Id=\"p\" Type=\"t\" Target=\"media/a.bin\"/>"
                           "<Relationship Id=\"n\" Type=\"t\" Target=\"NULL\"/><Relationship Id=\"l\" Type=\"t\" Target=\"null\"/>"
                           "</Relationships>";
  const TBytes package = WorkbookPackage({{"xl/media/a.bin", "", "ABC"},
                                          {"xl/sheet.xml", "worksheet", "<s xmlns:r=\"" + kRelTypes.substr(0, kRelTypes.size() - 1) +
                                                                            "\" r:id=\"p\" r:n=\"n\" r:l=\"l\"/>"},
                                          {"xl/_rels/sheet.xml.rels", "", rels}});
  TPackageUnderTest p(package);
  TBytes bytes;
  std::u16string type, target;
  // The target is resolved against the workbook's folder, and the result starts with two zero
  // bytes ahead of the content: three bytes in the part, five in the array.
  p.Reader.ReadPartData(2, 2, bytes, type, u"media/a.bin", u"/xl/workbook.xml");
  EXPECT_EQ(bytes, (TBytes{0, 0, 'A', 'B', 'C'}));
  EXPECT_EQ(type, u"application/octet-stream");

  // The relationship id is taken from an attribute of the current element, so the part must be
  // open and the reader on its root before the calls below.
  p.Reader.OpenPart(u"/xl/sheet.xml", kSpreadsheetMLNamespaceUri);
  ASSERT_TRUE(p.Reader.NextTag());
  p.Reader.ReadPartBytesByRelAttribute(u"id", 0, 0, bytes, target, type);
  EXPECT_EQ(bytes, (TBytes{'A', 'B', 'C'}));
  // The target "NULL" in capitals means no part: empty bytes and no error. In lower case it is an
  // ordinary part name, and the part is missing.
  p.Reader.ReadPartBytesByRelAttribute(u"n", 0, 0, bytes, target, type);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(target, u"NULL");
  EXPECT_EQ(ErrorOf([&] { p.Reader.ReadPartBytesByRelAttribute(u"l", 0, 0, bytes, target, type); }),
            int32_t(XlsErr::MissingPart));

  // Missing parts: an error by default; with missing parts ignored, empty bytes and a trace entry.
  EXPECT_EQ(ErrorOf([&] { p.Reader.ReadPartBytes(u"/xl/gone.bin", type, bytes); }), int32_t(XlsErr::MissingPart));
  TPackageUnderTest lenient(package, TOpenXmlReader::kMissingPartIsError, true);
  std::vector<std::u16string> traced;
  // Tracing is global state, so the former setting is restored. The handler holds a reference to
  // the local vector and must be removed before the test ends.
  const bool wasOn = TraceEnabled();
  SetTraceEnabled(true);
  SetOnTraceError([&](const TVexiloErrorInfo& info) { traced.push_back(info.ErrorMessage()); });
  lenient.Reader.ReadPartBytes(u"/xl/gone.bin", type, bytes);
  SetOnTraceError(nullptr);
  SetTraceEnabled(wasOn);
  EXPECT_TRUE(bytes.empty());
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_NE(traced[0].find(u"/xl/gone.bin"), std::u16string::npos);
}

}  // namespace
}  // namespace Vexilo
