/*
 * Translates HTML character entity names to code points and back, and gives the XML names of five
 * characters. Two constant arrays feed a pair of hash maps, one keyed by name and one by code,
 * which are filled together on first use and only read afterwards. Both HTML lookups reach the
 * maps through the same accessor, so no call order is required; building them ahead just moves the
 * cost out of the first lookup. The XML lookup is a plain switch that does not touch the maps.
 */
#include "Core/text/HtmlEntities.h"

#include <unordered_map>

namespace Vexilo {

namespace {

// A row for an entity whose code cannot be derived from its position in an array. Name must live
// as long as the program, because the maps keep pointers to it.
struct TEntity {
  const char16_t* Name;
  int32_t Code;
};

// The Latin-1 names, U+00A0 to U+00FF in order.
constexpr const char16_t* kLatin1[96] = {
    u"nbsp",   u"iexcl",  u"cent",   u"pound",  u"curren", u"yen",    u"brvbar", u"sect",
    u"uml",    u"copy",   u"ordf",   u"laquo",  u"not",    u"shy",    u"reg",    u"macr",
    u"deg",    u"plusmn", u"sup2",   u"sup3",   u"acute",  u"micro",  u"para",   u"middot",
    u"cedil",  u"sup1",   u"ordm",   u"raquo",  u"frac14", u"frac12", u"frac34", u"iquest",
    u"Agrave", u"Aacute", u"Acirc",  u"Atilde", u"Auml",   u"Aring",  u"AElig",  u"Ccedil",
    u"Egrave", u"Eacute", u"Ecirc",  u"Euml",   u"Igrave", u"Iacute", u"Icirc",  u"Iuml",
    u"ETH",    u"Ntilde", u"Ograve", u"Oacute", u"Ocirc",  u"Otilde", u"Ouml",   u"times",
    u"Oslash", u"Ugrave", u"Uacute", u"Ucirc",  u"Uuml",   u"Yacute", u"THORN",  u"szlig",
    u"agrave", u"aacute", u"acirc",  u"atilde", u"auml",   u"aring",  u"aelig",  u"ccedil",
    u"egrave", u"eacute", u"ecirc",  u"euml",   u"igrave", u"iacute", u"icirc",  u"iuml",
    u"eth",    u"ntilde", u"ograve", u"oacute", u"ocirc",  u"otilde", u"ouml",   u"divide",
    u"oslash", u"ugrave", u"uacute", u"ucirc",  u"uuml",   u"yacute", u"thorn",  u"yuml",
};

// Symbols, Greek letters and the special characters.
constexpr TEntity kOthers[] = {
    {u"fnof", 402},      {u"Alpha", 913},    {u"Beta", 914},     {u"Gamma", 915},    {u"Delta", 916},
    {u"Epsilon", 917},   {u"Zeta", 918},     {u"Eta", 919},      {u"Theta", 920},    {u"Iota", 921},
    {u"Kappa", 922},     {u"Lambda", 923},   {u"Mu", 924},       {u"Nu", 925},       {u"Xi", 926},
    {u"Omicron", 927},   {u"Pi", 928},       {u"Rho", 929},      {u"Sigma", 931},    {u"Tau", 932},
    {u"Upsilon", 933},   {u"Phi", 934},      {u"Chi", 935},      {u"Psi", 936},      {u"Omega", 937},
    {u"alpha", 945},     {u"beta", 946},     {u"gamma", 947},    {u"delta", 948},    {u"epsilon", 949},
    {u"zeta", 950},      {u"eta", 951},      {u"theta", 952},    {u"iota", 953},     {u"kappa", 954},
    {u"lambda", 955},    {u"mu", 956},       {u"nu", 957},       {u"xi", 958},       {u"omicron", 959},
    {u"pi", 960},        {u"rho", 961},      {u"sigmaf", 962},   {u"sigma", 963},    {u"tau", 964},
    {u"upsilon", 965},   {u"phi", 966},      {u"chi", 967},      {u"psi", 968},      {u"omega", 969},
    {u"thetasym", 977},  {u"upsih", 978},    {u"piv", 982},      {u"bull", 8226},    {u"hellip", 8230},
    {u"prime", 8242},    {u"Prime", 8243},   {u"oline", 8254},   {u"frasl", 8260},   {u"weierp", 8472},
    {u"image", 8465},    {u"real", 8476},    {u"trade", 8482},   {u"alefsym", 8501}, {u"larr", 8592},
    {u"uarr", 8593},     {u"rarr", 8594},    {u"darr", 8595},    {u"harr", 8596},    {u"crarr", 8629},
    {u"lArr", 8656},     {u"uArr", 8657},    {u"rArr", 8658},    {u"dArr", 8659},    {u"hArr", 8660},
    {u"forall", 8704},   {u"part", 8706},    {u"exist", 8707},   {u"empty", 8709},   {u"nabla", 8711},
    {u"isin", 8712},     {u"notin", 8713},   {u"ni", 8715},      {u"prod", 8719},    {u"sum", 8721},
    {u"minus", 8722},    {u"lowast", 8727},  {u"radic", 8730},   {u"prop", 8733},    {u"infin", 8734},
    {u"ang", 8736},      {u"and", 8743},     {u"or", 8744},      {u"cap", 8745},     {u"cup", 8746},
    {u"int", 8747},      {u"there4", 8756},  {u"sim", 8764},     {u"cong", 8773},    {u"asymp", 8776},
    {u"ne", 8800},       {u"equiv", 8801},   {u"le", 8804},      {u"ge", 8805},      {u"sub", 8834},
    {u"sup", 8835},      {u"nsub", 8836},    {u"sube", 8838},    {u"supe", 8839},    {u"oplus", 8853},
    {u"otimes", 8855},   {u"perp", 8869},    {u"sdot", 8901},    {u"lceil", 8968},   {u"rceil", 8969},
    {u"lfloor", 8970},   {u"rfloor", 8971},  {u"lang", 9001},    {u"rang", 9002},    {u"loz", 9674},
    {u"spades", 9824},   {u"clubs", 9827},   {u"hearts", 9829},  {u"diams", 9830},   {u"quot", 34},
    {u"amp", 38},        {u"lt", 60},        {u"gt", 62},        {u"OElig", 338},    {u"oelig", 339},
    {u"Scaron", 352},    {u"scaron", 353},   {u"Yuml", 376},     {u"circ", 710},     {u"tilde", 732},
    {u"ensp", 8194},     {u"emsp", 8195},    {u"thinsp", 8201},  {u"zwnj", 8204},    {u"zwj", 8205},
    {u"lrm", 8206},      {u"rlm", 8207},     {u"ndash", 8211},   {u"mdash", 8212},   {u"lsquo", 8216},
    {u"rsquo", 8217},    {u"sbquo", 8218},   {u"ldquo", 8220},   {u"rdquo", 8221},   {u"bdquo", 8222},
    {u"dagger", 8224},   {u"Dagger", 8225},  {u"permil", 8240},  {u"lsaquo", 8249},  {u"rsaquo", 8250},
    {u"euro", 8364},
};
// The declaration fixes kLatin1 at 96 elements, so this demands exactly 156 rows in kOthers: a row
// dropped or added there stops the build.
static_assert(std::size(kLatin1) + std::size(kOthers) == 252);

// Both maps refer to the literals of the arrays and own no text of their own.
struct TTables {
  std::unordered_map<std::u16string_view, int32_t> ByName;
  std::unordered_map<int32_t, const char16_t*> ByCode;
};

// The first caller builds the function-local static, and C++ makes threads that arrive meanwhile
// wait until it is complete. From then on the maps are const and need no lock.
const TTables& Tables() {
  static const TTables tables = [] {
    TTables t;
    // The position is the code: "eacute" is element 73, so it gets 160 + 73 = 233. A name inserted
    // or moved in kLatin1 would shift the codes of its neighbours.
    for (int32_t i = 0; i < 96; ++i) t.ByName.emplace(kLatin1[i], 160 + i);
    for (const TEntity& e : kOthers) t.ByName.emplace(e.Name, e.Code);
    // Each view covers a whole literal, so name.data() is zero-terminated and can be handed out as
    // a C string. The walk order of a hash map is unspecified and emplace keeps the first entry,
    // so two names sharing a code would make the reverse name unpredictable.
    for (const auto& [name, code] : t.ByName) t.ByCode.emplace(code, name.data());
    return t;
  }();
  return tables;
}

}  // namespace

// Expects the bare name, without "&" and ";". Case separates entries: "prime" is 8242 and "Prime"
// is 8243.
int32_t HtmlEntityCode(std::u16string_view name) {
  const auto& byName = Tables().ByName;
  auto it = byName.find(name);
  return it == byName.end() ? -1 : it->second;
}

// The result points to a literal, so it stays valid for the whole run and the caller must not free
// it.
const char16_t* HtmlEntityName(int32_t code) {
  const auto& byCode = Tables().ByCode;
  auto it = byCode.find(code);
  return it == byCode.end() ? nullptr : it->second;
}

// Code 39 is the one difference in coverage: "apos" is known here, while HtmlEntityName(39) is
// null because the HTML arrays have no such name.
const char16_t* XmlEntityName(int32_t code) {
  switch (code) {
    case 34: return u"quot";
    case 38: return u"amp";
    case 39: return u"apos";
    case 60: return u"lt";
    case 62: return u"gt";
    default: return nullptr;
  }
}

void BuildHtmlEntityTables() { Tables(); }

}  // namespace Vexilo
