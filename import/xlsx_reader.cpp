// The .xlsx reader: a zip archive of XML parts. The package relationships name the workbook part,
// the workbook names its sheets and, through its own relationships, the sheet parts and the shared
// strings, the styles (for the number formats). Every part is parsed as a stream, so a part's size
// costs no memory beyond the cells kept; a part is refused once it decompresses beyond what any real
// workbook needs, before it costs time.
#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <vector>

#include "db/text.h"
#include "import/number_format.h"
#include "import/workbook_reader.h"

namespace quorvex {

namespace {

constexpr char kNamespaceSeparator = '|';

// A text as stored may be longer than the cell's text: an escape "_xHHHH_" stands for one character.
constexpr size_t kMaxStoredTextBytes = 7 * workbook_limits::kMaxCellCharacters;
const char* const kTextTooLong = "holds a text of more than 32,767 characters, the most a cell can hold";
const char* const kTagTooLarge = "has a tag of more than 8 MiB, more than any workbook this program reads";

std::string_view localName(const char* name) {
  std::string_view n(name);
  size_t bar = n.rfind(kNamespaceSeparator);
  return bar == std::string_view::npos ? n : n.substr(bar + 1);
}

// An attribute by local name. `qualified` asks for one in a namespace (r:id), otherwise one without.
const char* attribute(const char** attrs, std::string_view local, bool qualified = false) {
  for (size_t i = 0; attrs[i] != nullptr; i += 2) {
    std::string_view n(attrs[i]);
    size_t bar = n.rfind(kNamespaceSeparator);
    const bool hasNamespace = bar != std::string_view::npos;
    if (hasNamespace != qualified) continue;
    if ((hasNamespace ? n.substr(bar + 1) : n) == local) return attrs[i + 1];
  }
  return nullptr;
}

// A part as a description names it: the name comes from the archive, and may be of any length.
std::string itsPart(const std::string& part) { return "its part '" + echoed(part) + "'"; }

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// What a part's parser does with the elements it meets. A handler reports a fault by setting
// `fault`; parsing stops there.
struct XmlHandler {
  virtual ~XmlHandler() = default;
  virtual void start(std::string_view name, const char** attrs) = 0;
  virtual void end(std::string_view name) = 0;
  virtual void text(std::string_view chars) { (void)chars; }
  std::string fault;
  void fail(std::string why) {
    if (fault.empty()) fault = std::move(why);
  }
};

// A part's parser and what its handlers have taken. The parser holds a token (a tag with its name
// and attributes, a comment) whole until it ends: one of megabytes is no real workbook's and would
// hold its size in memory. Its size is counted from the input as it arrives and the events the
// handlers are given, not from what the parser shows of its buffer: expat versions that defer
// reparsing a large token show only part of it, then hand the whole token over at once.
//
// Asking the parser where an event lies costs a tenth of a sheet's reading when done at every
// event, so it is asked only once the input fed lies more than the limit beyond the place last
// noted. A token beyond the limit always lies there, and so is measured whole; every event not
// measured ends within the limit of that place.
struct HandlerContext {
  XmlHandler* handler;
  XML_Parser parser;
  uint64_t fed = 0;         // the input given to the parser so far
  uint64_t reportedTo = 0;  // the end of the last event measured

  // False, with the fault set, when the event being handled is a token beyond the limit.
  bool took() {
    if (fed - reportedTo <= workbook_limits::kMaxTagBytes) return true;
    const XML_Index at = XML_GetCurrentByteIndex(parser);
    const int bytes = XML_GetCurrentByteCount(parser);
    if (at < 0 || bytes <= 0) return true;  // inside an entity's text, or the end of an empty element
    if (static_cast<uint64_t>(bytes) > workbook_limits::kMaxTagBytes) {
      handler->fail(kTagTooLarge);
      return false;
    }
    reportedTo = std::max(reportedTo, static_cast<uint64_t>(at) + static_cast<uint64_t>(bytes));
    return true;
  }
  // What the parser still holds, as a token beyond the limit: more than three times the limit past
  // the place last noted. An event not measured ends within the limit of it, and a parser that
  // defers reparsing tries again once what it holds has doubled since its last try, so it hands
  // over a token of 8 MiB before it holds 16 MiB of it.
  bool holdsATokenBeyondTheLimit() const { return fed - reportedTo > 3 * workbook_limits::kMaxTagBytes; }
  void stopOnFault() {
    if (!handler->fault.empty()) XML_StopParser(parser, XML_FALSE);
  }
};

class XlsxPackage {
 public:
  explicit XlsxPackage(std::string path) : path_(std::move(path)) {}
  ~XlsxPackage() {
    if (zip_ != nullptr) zip_discard(zip_);
  }
  XlsxPackage(const XlsxPackage&) = delete;
  XlsxPackage& operator=(const XlsxPackage&) = delete;

  Status open() {
    int error = 0;
    zip_ = zip_open(path_.c_str(), ZIP_RDONLY, &error);
    if (zip_ == nullptr) {
      zip_error_t ze;
      zip_error_init_with_code(&ze, error);
      Status s = damaged(std::string("the archive cannot be opened (") + zip_error_strerror(&ze) + ")");
      zip_error_fini(&ze);
      return s;
    }
    return Status::OK();
  }

  bool has(const std::string& part) const { return zip_name_locate(zip_, part.c_str(), ZIP_FL_NOCASE) >= 0; }

  // Streams one part through `handler`.
  Status parse(const std::string& part, XmlHandler& handler) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(zip_, part.c_str(), ZIP_FL_NOCASE, &stat) != 0)
      return damaged(itsPart(part) + " is missing");
    const uint64_t compressed = (stat.valid & ZIP_STAT_COMP_SIZE) != 0 ? stat.comp_size : 0;
    const uint64_t bound = decompressedBound(compressed);
    if ((stat.valid & ZIP_STAT_SIZE) != 0 && stat.size > bound) return tooLarge(part, stat.size, compressed);
    zip_file_t* file = zip_fopen(zip_, part.c_str(), ZIP_FL_NOCASE);
    if (file == nullptr) return damaged(itsPart(part) + " is missing");
    XML_Parser parser = XML_ParserCreateNS(nullptr, kNamespaceSeparator);
    if (parser == nullptr) {
      zip_fclose(file);
      return damaged("out of memory");
    }
    HandlerContext context{&handler, parser};
    XML_SetUserData(parser, &context);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attrs) {
          auto* c = static_cast<HandlerContext*>(data);
          if (c->took()) c->handler->start(localName(name), attrs);
          c->stopOnFault();
        },
        [](void* data, const XML_Char* name) {
          auto* c = static_cast<HandlerContext*>(data);
          if (c->took()) c->handler->end(localName(name));
          c->stopOnFault();
        });
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* chars, int length) {
      auto* c = static_cast<HandlerContext*>(data);
      if (c->took()) c->handler->text(std::string_view(chars, static_cast<size_t>(length)));
      c->stopOnFault();
    });
    // Everything else (the declaration, comments, processing instructions) only moves the count on.
    XML_SetDefaultHandlerExpand(parser, [](void* data, const XML_Char*, int) {
      auto* c = static_cast<HandlerContext*>(data);
      c->took();
      c->stopOnFault();
    });

    std::string problem;
    std::vector<char> buffer(64 * 1024);
    // The sizes the archive states are only claims: what is actually read is held to the bound.
    uint64_t read = 0;
    for (;;) {
      zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
      if (n < 0) {
        problem = itsPart(part) + " cannot be read (" + zip_file_strerror(file) + ")";
        break;
      }
      read += static_cast<uint64_t>(n);
      if (read > bound) {
        XML_ParserFree(parser);
        zip_fclose(file);
        return tooLarge(part, read, compressed);
      }
      const bool last = n == 0;
      context.fed = read;
      if (XML_Parse(parser, buffer.data(), static_cast<int>(n), last ? XML_TRUE : XML_FALSE) !=
          XML_STATUS_OK) {
        if (!handler.fault.empty()) {
          problem = itsPart(part) + " " + handler.fault;
        } else {
          problem = itsPart(part) + " is not well-formed XML (" + XML_ErrorString(XML_GetErrorCode(parser)) +
                    " at line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ")";
        }
        break;
      }
      if (context.holdsATokenBeyondTheLimit()) {
        problem = itsPart(part) + " " + kTagTooLarge;
        break;
      }
      if (last) break;
    }
    XML_ParserFree(parser);
    zip_fclose(file);
    if (!problem.empty()) return damaged(problem);
    return Status::OK();
  }

  // What a part may decompress to: the fixed bound, and the ratio to its compressed size beyond the
  // size where the ratio is left free.
  static uint64_t decompressedBound(uint64_t compressed) {
    using namespace workbook_limits;
    const uint64_t byRatio =
        compressed > kMaxPartBytes / kMaxPartRatio ? kMaxPartBytes : compressed * kMaxPartRatio;
    return std::min(kMaxPartBytes, std::max(kRatioFreeBytes, byRatio));
  }

  Status tooLarge(const std::string& part, uint64_t size, uint64_t compressed) const {
    const std::string mib = std::to_string(size >> 20);
    if (size > workbook_limits::kMaxPartBytes)
      return damaged(itsPart(part) + " decompresses to more than 1 GiB (" + mib +
                     " MiB or more), more than any workbook this program reads");
    return damaged(itsPart(part) + " decompresses to " + mib + " MiB or more from " +
                   std::to_string(compressed) +
                   " bytes, more than 100 times its compressed size: "
                   "it is no real workbook");
  }

  Status damaged(const std::string& why) const { return workbookUnreadable(path_, why); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  zip_t* zip_ = nullptr;
};

// The folder of a part ("xl/" for "xl/workbook.xml").
std::string folderOf(const std::string& part) {
  size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A relationship's target as a part name: absolute targets start at the package root, relative ones
// at the source part's folder; "." and ".." segments are resolved.
std::string resolveTarget(const std::string& sourceFolder, std::string_view target) {
  std::string joined = !target.empty() && target.front() == '/' ? std::string(target.substr(1))
                                                                : sourceFolder + std::string(target);
  std::vector<std::string> segments;
  size_t from = 0;
  while (from <= joined.size()) {
    size_t slash = joined.find('/', from);
    if (slash == std::string::npos) slash = joined.size();
    std::string segment = joined.substr(from, slash - from);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    from = slash + 1;
  }
  std::string part;
  for (const std::string& s : segments) part += (part.empty() ? "" : "/") + s;
  return part;
}

struct Relationship {
  std::string id;
  std::string type;
  std::string target;  // resolved part name
};

struct RelationshipsHandler : XmlHandler {
  std::string sourceFolder;
  std::vector<Relationship> found;
  void start(std::string_view name, const char** attrs) override {
    if (name != "Relationship") return;
    const char* mode = attribute(attrs, "TargetMode");
    if (mode != nullptr && std::strcmp(mode, "External") == 0) return;
    const char* id = attribute(attrs, "Id");
    const char* type = attribute(attrs, "Type");
    const char* target = attribute(attrs, "Target");
    if (id == nullptr || target == nullptr) return;
    found.push_back({id, type != nullptr ? type : "", resolveTarget(sourceFolder, target)});
  }
  void end(std::string_view) override {}
};

// The relationships of `part`, or none when it has no relationships part.
Status relationshipsOf(XlsxPackage& package, const std::string& part, std::vector<Relationship>* out) {
  const std::string folder = folderOf(part);
  const std::string relsPart = folder + "_rels/" + part.substr(folder.size()) + ".rels";
  out->clear();
  if (!package.has(relsPart)) return Status::OK();
  RelationshipsHandler handler;
  handler.sourceFolder = folder;
  Status s = package.parse(relsPart, handler);
  if (!s.ok()) return s;
  *out = std::move(handler.found);
  return Status::OK();
}

struct WorkbookHandler : XmlHandler {
  std::string wanted;
  std::string relationshipId;  // of the wanted sheet
  bool found = false;
  bool date1904 = false;
  void start(std::string_view name, const char** attrs) override {
    if (name == "workbookPr") {
      const char* d = attribute(attrs, "date1904");
      date1904 = d != nullptr && (std::strcmp(d, "1") == 0 || std::strcmp(d, "true") == 0);
    }
    if (name != "sheet" || found) return;
    const char* sheetName = attribute(attrs, "name");
    const char* id = attribute(attrs, "id", true);
    if (sheetName == nullptr || id == nullptr) return;
    if (sameIgnoringCase(sheetName, wanted)) {
      found = true;
      relationshipId = id;
    }
  }
  void end(std::string_view) override {}
};

// The text of a string item: its own text, or its runs joined; phonetic guides are not part of the
// value.
struct StringItemText {
  int phoneticDepth = 0;
  bool inText = false;
  std::string value;
  bool tooLong = false;
  void start(std::string_view name) {
    if (name == "rPh") ++phoneticDepth;
    if (name == "t" && phoneticDepth == 0) inText = true;
  }
  void end(std::string_view name) {
    if (name == "rPh" && phoneticDepth > 0) --phoneticDepth;
    if (name == "t") inText = false;
  }
  void text(std::string_view chars) {
    if (!inText) return;
    if (value.size() + chars.size() > kMaxStoredTextBytes)
      tooLong = true;
    else
      value.append(chars);
  }
};

// The shared strings are kept in the sheet, once each, for its cells to refer to.
struct SharedStringsHandler : XmlHandler {
  Worksheet* sheet = nullptr;
  std::vector<Worksheet::TextId> strings;
  bool inItem = false;
  StringItemText item;
  void start(std::string_view name, const char**) override {
    if (name == "si") {
      inItem = true;
      item = StringItemText();
    } else if (inItem) {
      item.start(name);
    }
  }
  void end(std::string_view name) override {
    if (name == "si" && inItem) {
      inItem = false;
      Worksheet::TextId id = 0;
      if (!sheet->keep(unescapedXlsxText(item.value), &id)) return fail("is too large: it " + sheet->full());
      strings.push_back(id);
    } else if (inItem) {
      item.end(name);
    }
  }
  void text(std::string_view chars) override {
    if (!inItem) return;
    item.text(chars);
    if (item.tooLong) fail(std::string("is too large: it ") + kTextTooLong);
  }
};

// The number formats: the workbook's own (numFmts) and, in order, the cell styles (cellXfs) that a
// cell's s attribute counts.
struct StylesHandler : XmlHandler {
  NumberFormats* formats = nullptr;
  bool inCellStyles = false;
  void start(std::string_view name, const char** attrs) override {
    if (name == "numFmt") {
      const char* id = attribute(attrs, "numFmtId");
      const char* code = attribute(attrs, "formatCode");
      uint32_t n = 0;
      if (id != nullptr && code != nullptr && number(id, &n) && !formats->addFormat(n, code))
        fail(formats->fault());
    } else if (name == "cellXfs") {
      inCellStyles = true;
    } else if (name == "xf" && inCellStyles) {
      const char* id = attribute(attrs, "numFmtId");
      uint32_t n = 0;
      if (!formats->addStyle(id != nullptr && number(id, &n) ? n : 0)) fail(formats->fault());
    }
  }
  void end(std::string_view name) override {
    if (name == "cellXfs") inCellStyles = false;
  }
  static bool number(const char* digits, uint32_t* out) {
    auto [end, ec] = std::from_chars(digits, digits + std::strlen(digits), *out);
    return ec == std::errc() && *end == '\0';
  }
};

struct SheetHandler : XmlHandler {
  const std::vector<Worksheet::TextId>* sharedStrings = nullptr;
  const NumberFormats* formats = nullptr;
  Worksheet* sheet = nullptr;

  bool inData = false;
  uint32_t row = 0;     // the current row; 0 before the first
  uint32_t column = 0;  // the last cell's column in the row
  bool inCell = false;
  std::string type;
  uint32_t style = 0;
  bool inValue = false;
  std::string value;
  bool inInline = false;
  StringItemText inlineText;

  void start(std::string_view name, const char** attrs) override {
    if (name == "sheetData") {
      inData = true;
      return;
    }
    if (!inData) return;
    if (name == "row") {
      const char* r = attribute(attrs, "r");
      uint32_t next = row + 1;
      if (r != nullptr && !parseNumber(r, &next)) return fail("has a row numbered '" + echoed(r) + "'");
      if (next == 0 || next > workbook_limits::kMaxRows)
        return fail("has a row beyond row 1,048,576, the last a sheet can have");
      row = next;
      column = 0;
    } else if (name == "c") {
      const char* r = attribute(attrs, "r");
      const char* t = attribute(attrs, "t");
      const char* s = attribute(attrs, "s");
      if (r != nullptr) {
        uint32_t cellRow = 0, cellColumn = 0;
        if (!parseCellAddress(r, &cellRow, &cellColumn)) return fail("has a cell at '" + echoed(r) + "'");
        row = cellRow;
        column = cellColumn;
      } else {
        if (row == 0) row = 1;
        if (column >= workbook_limits::kMaxColumns)
          return fail("has a row of more than 16,384 cells, beyond column XFD, the last a sheet can have");
        ++column;
      }
      inCell = true;
      type = t != nullptr ? t : "n";
      style = 0;
      if (s != nullptr && !StylesHandler::number(s, &style))
        return fail("has a cell of style '" + echoed(s) + "'");
      value.clear();
      inlineText = StringItemText();
    } else if (inCell && name == "v") {
      inValue = true;
    } else if (inCell && name == "is") {
      inInline = true;
    } else if (inInline) {
      inlineText.start(name);
    }
  }

  void end(std::string_view name) override {
    if (name == "sheetData") {
      inData = false;
    } else if (name == "c" && inCell) {
      inCell = false;
      if (type == "s" && !value.empty()) return putShared();
      std::string text;
      if (!cellText(&text)) return;
      if (!sheet->put(row, column, text)) fail("is too large: it " + sheet->full());
    } else if (name == "v") {
      inValue = false;
    } else if (name == "is") {
      inInline = false;
    } else if (inInline) {
      inlineText.end(name);
    }
  }

  void text(std::string_view chars) override {
    if (inValue) {
      if (value.size() + chars.size() > kMaxStoredTextBytes)
        return fail(std::string("is too large: it ") + kTextTooLong);
      value.append(chars);
    }
    if (inInline) {
      inlineText.text(chars);
      if (inlineText.tooLong) fail(std::string("is too large: it ") + kTextTooLong);
    }
  }

  void putShared() {
    uint32_t index = 0;
    if (!parseNumber(value, &index) || index >= sharedStrings->size())
      return fail("refers to shared string '" + echoed(value) + "', which it does not hold");
    if (!sheet->putKept(row, column, (*sharedStrings)[index])) fail("is too large: it " + sheet->full());
  }

  bool cellText(std::string* text) {
    if (type == "inlineStr") {
      *text = unescapedXlsxText(inlineText.value);
      return true;
    }
    if (value.empty()) return true;  // a cell without a value (a formatted blank, or not calculated)
    if (type == "b") {
      *text = value == "0" ? "False" : "True";
    } else if (type == "n") {
      double number = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
      if (ec != std::errc() || end != value.data() + value.size()) {
        fail("has a number cell holding '" + echoed(value) + "'");
        return false;
      }
      *text = formats->cellText(number, style);
    } else {
      // "str" (a formula's text result), "e" (an error such as #N/A), "d" (a date as ISO text).
      *text = unescapedXlsxText(value);
    }
    return true;
  }

  static bool parseNumber(std::string_view digits, uint32_t* out) {
    if (digits.empty() || digits.size() > 9) return false;
    uint32_t n = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + static_cast<uint32_t>(c - '0');
    }
    *out = n;
    return true;
  }
};

}  // namespace

Status readXlsxSheet(const std::string& path, std::string_view sheetName, Worksheet* sheet) {
  XlsxPackage package(path);
  Status s = package.open();
  if (!s.ok()) return s;

  // The package relationships name the workbook part; files written by hand sometimes lack them.
  std::vector<Relationship> rels;
  s = relationshipsOf(package, "", &rels);
  if (!s.ok()) return s;
  std::string workbookPart = "xl/workbook.xml";
  for (const Relationship& r : rels) {
    if (endsWith(r.type, "/officeDocument")) workbookPart = r.target;
  }
  if (!package.has(workbookPart)) return package.damaged("it holds no workbook part");

  WorkbookHandler workbook;
  workbook.wanted = std::string(sheetName);
  s = package.parse(workbookPart, workbook);
  if (!s.ok()) return s;
  if (!workbook.found) {
    return worksheetMissing(path, workbook.wanted);
  }

  s = relationshipsOf(package, workbookPart, &rels);
  if (!s.ok()) return s;
  std::string sheetPart, sharedStringsPart, stylesPart;
  for (const Relationship& r : rels) {
    if (r.id == workbook.relationshipId) sheetPart = r.target;
    if (endsWith(r.type, "/sharedStrings")) sharedStringsPart = r.target;
    if (endsWith(r.type, "/styles")) stylesPart = r.target;
  }
  if (sheetPart.empty()) {
    return package.damaged("its worksheet '" + echoed(workbook.wanted) + "' has no part");
  }

  NumberFormats formats;
  formats.setDate1904(workbook.date1904);
  if (!stylesPart.empty() && package.has(stylesPart)) {
    StylesHandler styles;
    styles.formats = &formats;
    s = package.parse(stylesPart, styles);
    if (!s.ok()) return s;
  }

  SharedStringsHandler strings;
  strings.sheet = sheet;
  if (!sharedStringsPart.empty()) {
    s = package.parse(sharedStringsPart, strings);
    if (!s.ok()) return s;
  }

  SheetHandler cells;
  cells.sharedStrings = &strings.strings;
  cells.formats = &formats;
  cells.sheet = sheet;
  s = package.parse(sheetPart, cells);
  if (!s.ok()) return s;
  sheet->finish();
  return Status::OK();
}

}  // namespace quorvex
