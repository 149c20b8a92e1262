/*
 * Loads a workbook into memory once, in the constructor, and answers queries from what was loaded.
 * Each part is pulled out of the zip as one string, then Expat callbacks turn it into a tree of
 * XmlElement. Cells are decoded up front into a map keyed by reference, while row, column, merge
 * and style queries walk the stored trees each time they are called. A failure in the workbook,
 * sheet or styles part sets the error text and leaves the cell map empty.
 */
#include "tests/report/xlsx_contents.h"

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace quorvex::testing {

namespace {

bool readPart(const std::string& path, const std::string& part, std::string* content, std::string* error) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) {
    *error = "cannot open " + path + " as a zip (libzip error " + std::to_string(code) + ")";
    return false;
  }
  zip_stat_t stat;
  zip_file_t* file = nullptr;
  if (zip_stat(archive, part.c_str(), 0, &stat) == 0) file = zip_fopen(archive, part.c_str(), 0);
  if (file == nullptr) {
    *error = path + " has no part " + part;
    zip_close(archive);
    return false;
  }
  content->assign(stat.size, '\0');
  zip_int64_t read = zip_fread(file, content->data(), stat.size);
  zip_fclose(file);
  zip_close(archive);
  // zip_fread returns -1 on failure, so this comparison catches a read error as well as a short
  // count.
  if (read != zip_int64_t(stat.size)) {
    *error = "short read of " + part;
    return false;
  }
  return true;
}

// Path from the synthetic document node to the element being parsed, innermost last. The pointers
// go into the parents' children vectors. Appending a child may move its earlier siblings, but
// those have already ended and left the stack, so no pointer here dangles.
struct ParseState {
  std::vector<XmlElement*> open;
};

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto* state = static_cast<ParseState*>(data);
  XmlElement* parent = state->open.back();
  parent->children.push_back(XmlElement{name, {}, {}, {}});
  XmlElement* element = &parent->children.back();
  // Expat passes names and values alternately in one array that ends with a null pointer.
  for (int i = 0; attributes[i] != nullptr; i += 2) element->attributes[attributes[i]] = attributes[i + 1];
  state->open.push_back(element);
}

void XMLCALL onEnd(void* data, const XML_Char*) { static_cast<ParseState*>(data)->open.pop_back(); }

// Expat may deliver one run of text in several calls, and the text is not null-terminated, hence
// the append with a length.
void XMLCALL onText(void* data, const XML_Char* text, int length) {
  static_cast<ParseState*>(data)->open.back()->text.append(text, length);
}

// The part's root element (the document element).
bool parsePart(const std::string& path, const std::string& part, XmlElement* root, std::string* error) {
  std::string content;
  if (!readPart(path, part, &content, error)) return false;
  // Stands in as the parent of the root element, so that onStart and onText always find an open
  // element on the stack.
  XmlElement document;
  ParseState state{{&document}};
  // Created without namespace handling, so element and attribute names keep any prefix as written
  // and lookups must match that spelling.
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(parser, onStart, onEnd);
  XML_SetCharacterDataHandler(parser, onText);
  bool ok = XML_Parse(parser, content.data(), int(content.size()), XML_TRUE) == XML_STATUS_OK;
  if (!ok) *error = part + ": " + XML_ErrorString(XML_GetErrorCode(parser));
  XML_ParserFree(parser);
  if (ok && document.children.size() != 1) {
    *error = part + " has no single document element";
    ok = false;
  }
  if (ok) *root = std::move(document.children.front());
  return ok;
}

// Office XML writes control characters of a string as _xHHHH_ (a carriage return as _x000D_).
std::string decodeEscapes(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // An escape takes seven characters, so i + 6 must still be a valid index. Decoded output is
    // not scanned again: _x005F_x000D_ gives the literal text _x000D_, because the first seven
    // characters become an underscore and the rest is copied.
    if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_' &&
        std::all_of(s.begin() + i + 2, s.begin() + i + 6,
                    [](char c) { return std::isxdigit((unsigned char)c); })) {
      out += char(std::strtol(s.substr(i + 2, 4).c_str(), nullptr, 16));
      i += 6;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Joins the t elements at any depth, so a string split into formatted runs comes back whole.
std::string allText(const XmlElement& e) {
  std::string out;
  for (const XmlElement* t : e.findAll("t")) out += t->text;
  return out;
}

}  // namespace

std::string XmlElement::attr(const std::string& attribute) const {
  auto it = attributes.find(attribute);
  return it == attributes.end() ? std::string() : it->second;
}

// Depth first: a match nested in an earlier child wins over a later direct child. The pointer
// refers into this tree and lasts only while the tree is unchanged.
const XmlElement* XmlElement::find(const std::string& element) const {
  for (const XmlElement& child : children) {
    if (child.name == element) return &child;
    if (const XmlElement* below = child.find(element)) return below;
  }
  return nullptr;
}

std::vector<const XmlElement*> XmlElement::findAll(const std::string& element) const {
  std::vector<const XmlElement*> out;
  std::function<void(const XmlElement&)> walk = [&](const XmlElement& e) {
    for (const XmlElement& child : e.children) {
      if (child.name == element) out.push_back(&child);
      walk(child);
    }
  };
  walk(*this);
  return out;
}

// Letters are base 26 digits running from 1 to 26, and must be upper case. For "AB12", A gives 1,
// B gives 1 * 26 + 2 = 28, and the result is {12, 28}, row first.
std::pair<int, int> cellPosition(const std::string& ref) {
  int column = 0;
  size_t i = 0;
  for (; i < ref.size() && std::isalpha((unsigned char)ref[i]); ++i)
    column = column * 26 + (ref[i] - 'A' + 1);
  return {std::atoi(ref.c_str() + i), column};
}

std::string columnLetters(int column) {
  std::string out;
  // Subtracting 1 first accounts for the missing zero digit: 28 gives B, then 27 / 26 = 1 gives A,
  // so "AB"; 26 gives Z and stops. Zero or less yields an empty string.
  for (; column > 0; column = (column - 1) / 26) out.insert(out.begin(), char('A' + (column - 1) % 26));
  return out;
}

XlsxContents::XlsxContents(const std::string& path) {
  if (!parsePart(path, "xl/workbook.xml", &workbook_, &error_) ||
      !parsePart(path, "xl/worksheets/sheet1.xml", &sheet_, &error_) ||
      !parsePart(path, "xl/styles.xml", &styles_, &error_))
    return;
  XmlElement strings;
  std::string noStrings;
  // A sheet without any text has no shared-strings part.
  if (parsePart(path, "xl/sharedStrings.xml", &strings, &noStrings)) {
    // Cells refer to these strings by position, so each si adds exactly one entry, even when
    // empty.
    for (const XmlElement* si : strings.findAll("si")) sharedStrings_.push_back(decodeEscapes(allText(*si)));
  }
  for (const XmlElement* c : sheet_.findAll("c")) {
    Cell cell;
    // A missing s attribute reads as 0, the first cell format.
    cell.style = std::atoi(c->attr("s").c_str());
    const XmlElement* v = c->find("v");
    std::string type = c->attr("t");
    if (type == "s" && v != nullptr) {
      size_t index = std::strtoul(v->text.c_str(), nullptr, 10);
      cell.kind = Cell::Text;
      cell.text = index < sharedStrings_.size() ? sharedStrings_[index] : "<missing shared string>";
    } else if (type == "inlineStr" || type == "str") {
      cell.kind = Cell::Text;
      // A str cell keeps its text in v, while an inlineStr cell keeps it in nested t elements.
      cell.text = decodeEscapes(type == "str" && v ? v->text : allText(*c));
    } else if (v != nullptr) {
      cell.kind = Cell::Number;
      cell.text = v->text;
    }
    // Cells without a value are stored too, as Blank, so that styleOf still finds their own style.
    cells_[c->attr("r")] = cell;
  }
}

Cell XlsxContents::cell(const std::string& ref) const {
  auto it = cells_.find(ref);
  return it == cells_.end() ? Cell{} : it->second;
}

CellStyle XlsxContents::styleOf(const std::string& ref) const {
  if (cells_.count(ref)) return style(cells_.at(ref).style);
  auto [r, c] = cellPosition(ref);
  for (const XmlElement* row : sheet_.findAll("row"))
    if (std::atoi(row->attr("r").c_str()) == r && row->attr("customFormat") == "1")
      return style(std::atoi(row->attr("s").c_str()));
  // One col element covers an inclusive range of columns: min 2 and max 4 apply to B through D.
  for (const XmlElement* col : sheet_.findAll("col"))
    if (std::atoi(col->attr("min").c_str()) <= c && c <= std::atoi(col->attr("max").c_str()))
      return style(std::atoi(col->attr("style").c_str()));
  return style(0);
}

CellStyle XlsxContents::style(int index) const {
  CellStyle out;
  const XmlElement* xfs = styles_.find("cellXfs");
  const XmlElement* fonts = styles_.find("fonts");
  // An index outside cellXfs, or a styles part lacking either list, gives the default CellStyle.
  if (xfs == nullptr || fonts == nullptr || index < 0 || size_t(index) >= xfs->children.size()) return out;
  const XmlElement& xf = xfs->children[index];
  // The format holds only a zero-based position in the fonts list, so the font takes a second
  // lookup.
  size_t fontId = std::strtoul(xf.attr("fontId").c_str(), nullptr, 10);
  if (fontId < fonts->children.size()) {
    const XmlElement& font = fonts->children[fontId];
    if (const XmlElement* sz = font.find("sz")) out.fontSize = std::atof(sz->attr("val").c_str());
    out.bold = font.find("b") != nullptr;
  }
  if (const XmlElement* alignment = xf.find("alignment")) {
    out.horizontal = alignment->attr("horizontal");
    out.vertical = alignment->attr("vertical");
    out.wrap = alignment->attr("wrapText") == "1";
  }
  return out;
}

std::string XlsxContents::rowDump(int row, int columns) const {
  int last = columns;
  // The map is sorted by reference text, which puts AA3 before B3, so the last column has to be
  // found as a maximum over the row. Styled but blank cells do not extend it.
  for (const auto& [ref, cell] : cells_) {
    auto [r, c] = cellPosition(ref);
    if (columns == 0 && r == row && cell.kind != Cell::Blank) last = std::max(last, c);
  }
  std::string out;
  // With A3 = BSC and C3 = 600, row 3 gives 'BSC'||600, and with columns set to 4 it gives
  // 'BSC'||600| instead.
  for (int c = 1; c <= last; ++c) {
    Cell cell = this->cell(columnLetters(c) + std::to_string(row));
    if (c > 1) out += "|";
    if (cell.kind == Cell::Text) out += "'" + cell.text + "'";
    if (cell.kind == Cell::Number) out += cell.text;
  }
  return out;
}

std::vector<int> XlsxContents::rowNumbers() const {
  std::vector<int> out;
  for (const XmlElement* row : sheet_.findAll("row")) out.push_back(std::atoi(row->attr("r").c_str()));
  return out;
}

std::vector<std::string> XlsxContents::merges() const {
  std::vector<std::string> out;
  for (const XmlElement* merge : sheet_.findAll("mergeCell")) out.push_back(merge->attr("ref"));
  return out;
}

}  // namespace quorvex::testing
