// The .xls reader: a BIFF8 workbook stream inside an OLE2 compound file.
//
// FreeXL, the packaged reader, was tried first and set aside: it skips formula and boolean cells
// (a mark computed by a formula would read as empty and be imported as -1), and a damaged file can
// make it write outside its buffers. This reader reads only what the import needs, checks every
// length against the bytes it has, and fails with a description on anything it cannot follow.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "db/file_path.h"
#include "db/text.h"
#include "import/number_format.h"
#include "import/workbook_reader.h"

namespace quorvex {

namespace {

using Bytes = std::vector<unsigned char>;

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr size_t kMaxFileSize = 512u * 1024 * 1024;
const char* const kPasswordProtected = "it is protected by a password";

uint16_t u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
double f64(const unsigned char* p) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Characters of a BIFF8 string, in UTF-8. UTF-16 code units are joined into surrogate pairs; a lone
// surrogate becomes U+FFFD. `pendingHigh` carries a high surrogate across a record boundary.
void appendUnits(std::string* out, const unsigned char* p, size_t count, bool wide, uint32_t* pendingHigh) {
  for (size_t i = 0; i < count; ++i) {
    uint32_t unit = wide ? u16(p + 2 * i) : p[i];
    if (*pendingHigh != 0) {
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        appendUtf8(out, 0x10000 + ((*pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
        *pendingHigh = 0;
        continue;
      }
      appendUtf8(out, 0xFFFD);
      *pendingHigh = 0;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      *pendingHigh = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      appendUtf8(out, 0xFFFD);
    } else {
      appendUtf8(out, unit);
    }
  }
}

// The compound file: sectors, the allocation table and the directory, enough to read one stream.
class CompoundFile {
 public:
  explicit CompoundFile(const Bytes& file) : file_(file) {}

  // Reads the stream named `a` (or `b`), compared without regard to case; false with `why` set.
  bool stream(const char* a, const char* b, Bytes* out, std::string* why) {
    if (!readHeader(why) || !readFat(why)) return false;
    Bytes directory;
    if (!chain(fat_, firstDirectorySector_, &directory, why)) return false;
    uint32_t rootStart = kEndOfChain;
    uint64_t rootSize = 0;
    bool encrypted = false;
    for (size_t at = 0; at + 128 <= directory.size(); at += 128) {
      const unsigned char* e = directory.data() + at;
      const uint16_t nameBytes = u16(e + 0x40);
      const unsigned char type = e[0x42];
      const uint32_t start = u32(e + 0x74);
      const uint64_t size = u32(e + 0x78);
      if (type == 5) {  // the root entry: its stream is the mini stream
        rootStart = start;
        rootSize = size;
        continue;
      }
      if (type != 2 || nameBytes < 2 || nameBytes > 64) continue;
      std::string name;
      for (size_t i = 0; i + 1 < nameBytes / 2u; ++i) {
        uint16_t c = u16(e + 2 * i);
        name += (c < 128) ? static_cast<char>(c) : '?';
      }
      // A workbook saved with a password to open is an encrypted package in a compound file.
      if (sameIgnoringCase(name, "EncryptedPackage")) encrypted = true;
      if (!sameIgnoringCase(name, a) && !sameIgnoringCase(name, b)) continue;
      if (size < miniCutoff_) {
        if (!readMiniFat(why)) return false;
        Bytes mini;
        if (!chain(fat_, rootStart, &mini, why)) return false;
        if (mini.size() > rootSize) mini.resize(rootSize);
        if (!miniChain(mini, start, size, out, why)) return false;
      } else {
        if (!chain(fat_, start, out, why)) return false;
      }
      if (out->size() < size) {
        *why = "its workbook stream is shorter than its directory says";
        return false;
      }
      out->resize(size);
      return true;
    }
    *why = encrypted ? kPasswordProtected : "it holds no workbook stream";
    return false;
  }

 private:
  bool readHeader(std::string* why) {
    if (file_.size() < 512) {
      *why = "its compound-file header is cut short";
      return false;
    }
    const unsigned char* h = file_.data();
    const uint16_t shift = u16(h + 0x1E);
    const uint16_t miniShift = u16(h + 0x20);
    if ((shift != 9 && shift != 12) || miniShift != 6) {
      *why = "its compound-file header is damaged";
      return false;
    }
    sectorSize_ = size_t{1} << shift;
    firstDirectorySector_ = u32(h + 0x30);
    miniCutoff_ = u32(h + 0x38);
    firstMiniFatSector_ = u32(h + 0x3C);
    firstDifatSector_ = u32(h + 0x44);
    fatSectorCount_ = u32(h + 0x2C);
    return true;
  }

  // Start of sector `id`, or nullptr when the file does not hold all of it.
  const unsigned char* sector(uint32_t id) const {
    const uint64_t offset = (uint64_t{id} + 1) * sectorSize_;
    if (id >= kEndOfChain - 16 || offset + sectorSize_ > file_.size()) return nullptr;
    return file_.data() + offset;
  }
  size_t sectorCount() const { return file_.size() / sectorSize_; }

  bool readFat(std::string* why) {
    std::vector<uint32_t> fatSectors;
    const unsigned char* h = file_.data();
    for (size_t i = 0; i < 109 && fatSectors.size() < fatSectorCount_; ++i) {
      uint32_t id = u32(h + 0x4C + 4 * i);
      if (id == kFreeSector || id == kEndOfChain) break;
      fatSectors.push_back(id);
    }
    // Further FAT sectors are listed in a chain of DIFAT sectors, each ending with the next's id.
    uint32_t difat = firstDifatSector_;
    for (size_t hops = 0; difat != kEndOfChain && difat != kFreeSector && fatSectors.size() < fatSectorCount_;
         ++hops) {
      const unsigned char* s = sector(difat);
      if (s == nullptr || hops > sectorCount()) {
        *why = "its sector allocation table is damaged";
        return false;
      }
      const size_t perSector = sectorSize_ / 4 - 1;
      for (size_t i = 0; i < perSector && fatSectors.size() < fatSectorCount_; ++i) {
        uint32_t id = u32(s + 4 * i);
        if (id == kFreeSector || id == kEndOfChain) break;
        fatSectors.push_back(id);
      }
      difat = u32(s + 4 * perSector);
    }
    if (fatSectors.empty() || fatSectors.size() > sectorCount()) {
      *why = "its sector allocation table is damaged";
      return false;
    }
    fat_.clear();
    fat_.reserve(fatSectors.size() * (sectorSize_ / 4));
    for (uint32_t id : fatSectors) {
      const unsigned char* s = sector(id);
      if (s == nullptr) {
        *why = "its sector allocation table lies outside the file";
        return false;
      }
      for (size_t i = 0; i < sectorSize_ / 4; ++i) fat_.push_back(u32(s + 4 * i));
    }
    return true;
  }

  bool readMiniFat(std::string* why) {
    if (!miniFat_.empty()) return true;
    Bytes table;
    if (!chain(fat_, firstMiniFatSector_, &table, why)) return false;
    for (size_t i = 0; i + 4 <= table.size(); i += 4) miniFat_.push_back(u32(table.data() + i));
    return true;
  }

  // The sectors of a chain, joined. A chain that loops or leaves the file is damage.
  bool chain(const std::vector<uint32_t>& table, uint32_t start, Bytes* out, std::string* why) const {
    out->clear();
    size_t hops = 0;
    for (uint32_t id = start; id != kEndOfChain; id = table[id]) {
      const unsigned char* s = sector(id);
      if (s == nullptr || id >= table.size() || ++hops > sectorCount()) {
        *why = "a chain of its sectors is damaged";
        return false;
      }
      out->insert(out->end(), s, s + sectorSize_);
    }
    return true;
  }

  bool miniChain(const Bytes& mini, uint32_t start, uint64_t size, Bytes* out, std::string* why) const {
    out->clear();
    constexpr size_t kMiniSector = 64;
    size_t hops = 0;
    for (uint32_t id = start; id != kEndOfChain && out->size() < size; id = miniFat_[id]) {
      const uint64_t offset = uint64_t{id} * kMiniSector;
      if (id >= miniFat_.size() || offset + kMiniSector > mini.size() || ++hops > mini.size() / kMiniSector) {
        *why = "a chain of its small sectors is damaged";
        return false;
      }
      out->insert(out->end(), mini.begin() + static_cast<long>(offset),
                  mini.begin() + static_cast<long>(offset + kMiniSector));
    }
    return true;
  }

  const Bytes& file_;
  size_t sectorSize_ = 512;
  uint32_t firstDirectorySector_ = kEndOfChain;
  uint32_t miniCutoff_ = 4096;
  uint32_t firstMiniFatSector_ = kEndOfChain;
  uint32_t firstDifatSector_ = kEndOfChain;
  uint32_t fatSectorCount_ = 0;
  std::vector<uint32_t> fat_;
  std::vector<uint32_t> miniFat_;
};

// BIFF record types read.
enum Record : uint16_t {
  kFormula = 0x0006,
  kEof = 0x000A,
  kDateMode = 0x0022,
  kFilePass = 0x002F,
  kContinue = 0x003C,
  kBoundSheet = 0x0085,
  kMulRk = 0x00BD,
  kRString = 0x00D6,
  kSst = 0x00FC,
  kLabelSst = 0x00FD,
  kXf = 0x00E0,
  kNumber = 0x0203,
  kLabel = 0x0204,
  kBoolErr = 0x0205,
  kString = 0x0207,
  kRk = 0x027E,
  kFormat = 0x041E,
  kBof = 0x0809,
};

// One record and the CONTINUE records after it, read as one run of bytes. A string's characters
// that cross into a CONTINUE record start there with a fresh option byte.
class RecordReader {
 public:
  RecordReader(const Bytes& stream, size_t at) : stream_(stream) { load(at); }

  bool ok() const { return ok_; }
  uint16_t type() const { return type_; }
  size_t next() const { return next_; }

  bool bytes(size_t n, const unsigned char** p) {
    if (!ensure(n)) return false;
    *p = data_.data() + pos_;
    pos_ += n;
    return true;
  }
  bool skip(size_t n) {
    const unsigned char* p;
    for (; n > 0;) {
      size_t step = std::min(n, available());
      if (step == 0 && !nextSegment()) return false;
      if (!bytes(step, &p)) return false;
      n -= step;
    }
    return true;
  }
  bool read16(uint16_t* v) {
    const unsigned char* p;
    if (!bytes(2, &p)) return false;
    *v = u16(p);
    return true;
  }
  bool read32(uint32_t* v) {
    const unsigned char* p;
    if (!bytes(4, &p)) return false;
    *v = u32(p);
    return true;
  }
  bool read8(unsigned char* v) {
    const unsigned char* p;
    if (!bytes(1, &p)) return false;
    *v = *p;
    return true;
  }

  // An XLUnicodeRichExtendedString (or a plain one: `lengthBytes` 1 or 2, no rich or phonetic parts
  // unless its option byte says so).
  bool string(size_t lengthBytes, std::string* out) {
    uint16_t count = 0;
    if (lengthBytes == 1) {
      unsigned char c = 0;
      if (!read8(&c)) return false;
      count = c;
    } else if (!read16(&count)) {
      return false;
    }
    unsigned char options = 0;
    if (!read8(&options)) return false;
    uint16_t runs = 0;
    uint32_t extended = 0;
    if ((options & 0x08) != 0 && !read16(&runs)) return false;
    if ((options & 0x04) != 0 && !read32(&extended)) return false;
    bool wide = (options & 0x01) != 0;
    uint32_t pendingHigh = 0;
    out->clear();
    size_t left = count;
    while (left > 0) {
      if (available() == 0) {
        if (!nextSegment()) return false;
        unsigned char fresh = 0;
        if (!read8(&fresh)) return false;
        wide = (fresh & 0x01) != 0;
      }
      const size_t unit = wide ? 2 : 1;
      const size_t n = std::min(left, available() / unit);
      if (n == 0) return false;
      const unsigned char* p;
      if (!bytes(n * unit, &p)) return false;
      appendUnits(out, p, n, wide, &pendingHigh);
      left -= n;
    }
    if (pendingHigh != 0) appendUtf8(out, 0xFFFD);
    return skip(size_t{runs} * 4) && skip(extended);
  }

 private:
  size_t available() const { return segmentEnd_ - pos_; }

  // Makes `n` bytes available in the current segment. A field never straddles two records, but one
  // may begin in the CONTINUE record after this one (the next string of the string table).
  bool ensure(size_t n) {
    if (available() == 0 && n > 0) nextSegment();
    return available() >= n;
  }

  void load(size_t at) {
    if (at + 4 > stream_.size()) {
      ok_ = false;
      return;
    }
    type_ = u16(stream_.data() + at);
    const size_t length = u16(stream_.data() + at + 2);
    if (at + 4 + length > stream_.size()) {
      ok_ = false;
      return;
    }
    data_.assign(stream_.begin() + static_cast<long>(at + 4),
                 stream_.begin() + static_cast<long>(at + 4 + length));
    pos_ = 0;
    segmentEnd_ = data_.size();
    next_ = at + 4 + length;
  }

  // Moves into the CONTINUE record that follows, when there is one.
  bool nextSegment() {
    if (pos_ != segmentEnd_ || next_ + 4 > stream_.size() || u16(stream_.data() + next_) != kContinue)
      return false;
    const size_t length = u16(stream_.data() + next_ + 2);
    if (next_ + 4 + length > stream_.size()) return false;
    data_.insert(data_.end(), stream_.begin() + static_cast<long>(next_ + 4),
                 stream_.begin() + static_cast<long>(next_ + 4 + length));
    segmentEnd_ = data_.size();
    next_ += 4 + length;
    return true;
  }

  const Bytes& stream_;
  Bytes data_;
  size_t pos_ = 0;
  size_t segmentEnd_ = 0;
  size_t next_ = 0;
  uint16_t type_ = 0;
  bool ok_ = true;
};

double rkNumber(uint32_t rk) {
  double value;
  if ((rk & 0x02) != 0) {
    value = static_cast<double>(static_cast<int32_t>(rk) >> 2);
  } else {
    uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  if ((rk & 0x01) != 0) value /= 100;
  return value;
}

std::string errorText(unsigned char code) {
  switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2A: return "#N/A";
    default: return "#N/A";
  }
}

struct SheetEntry {
  std::string name;
  uint32_t offset;
};

class BiffReader {
 public:
  BiffReader(const Bytes& stream, Worksheet* sheet) : stream_(stream), sheet_(sheet) {}

  // Reads the workbook globals: the sheet list, the shared strings, the number formats and the cell
  // styles, the date system, the protection.
  bool globals(std::vector<SheetEntry>* sheets, std::string* why) {
    size_t at = 0;
    RecordReader bof(stream_, at);
    if (!bof.ok() || bof.type() != kBof) return fail(why, "it holds no BIFF workbook");
    uint16_t version = 0;
    if (!bof.read16(&version) || version != 0x0600)
      return fail(why, "it is in an Excel format older than Excel 97, which is not read");
    at = bof.next();
    for (size_t records = 0;; ++records) {
      RecordReader r(stream_, at);
      if (!r.ok()) return fail(why, "its workbook stream is cut short");
      at = r.next();
      if (r.type() == kEof) return true;
      if (r.type() == kFilePass) return fail(why, kPasswordProtected);
      if (r.type() == kBoundSheet) {
        uint32_t offset = 0;
        unsigned char state = 0, kind = 0;
        SheetEntry e;
        if (!r.read32(&offset) || !r.read8(&state) || !r.read8(&kind) || !r.string(1, &e.name))
          return fail(why, "its sheet list is damaged");
        e.offset = offset;
        if (kind == 0) sheets->push_back(std::move(e));
      } else if (r.type() == kSst) {
        uint32_t total = 0, unique = 0;
        if (!r.read32(&total) || !r.read32(&unique)) return fail(why, "its string table is damaged");
        for (uint32_t i = 0; i < unique; ++i) {
          std::string s;
          if (!r.string(2, &s)) return fail(why, "its string table is damaged");
          Worksheet::TextId id = 0;
          if (!sheet_->keep(s, &id)) return tooLarge(why);
          strings_.push_back(id);
        }
        at = r.next();
      } else if (r.type() == kFormat) {
        uint16_t id = 0;
        std::string code;
        if (!r.read16(&id) || !r.string(2, &code)) return fail(why, "its number formats are damaged");
        if (!formats_.addFormat(id, std::move(code))) return fail(why, formats_.fault());
      } else if (r.type() == kXf) {
        uint16_t font = 0, format = 0;
        if (!r.read16(&font) || !r.read16(&format)) return fail(why, "its cell styles are damaged");
        if (!formats_.addStyle(format)) return fail(why, formats_.fault());
      } else if (r.type() == kDateMode) {
        uint16_t date1904 = 0;
        if (!r.read16(&date1904)) return fail(why, "its date system is damaged");
        formats_.setDate1904(date1904 != 0);
      }
    }
  }

  // Reads the cells of the sheet whose substream starts at `offset`.
  bool cells(uint32_t offset, std::string* why) {
    RecordReader bof(stream_, offset);
    if (!bof.ok() || bof.type() != kBof)
      return fail(why, "its worksheet does not start where its sheet list says");
    size_t at = bof.next();
    bool formulaString = false;  // the last formula's result is text, in the STRING record that follows
    uint16_t formulaRow = 0, formulaColumn = 0;
    for (;;) {
      RecordReader r(stream_, at);
      if (!r.ok()) return fail(why, "its worksheet is cut short");
      at = r.next();
      const uint16_t type = r.type();
      if (type == kEof) return true;
      if (type == kBof) {
        // A chart placed on the sheet keeps its own substream among the sheet's drawing records,
        // with cell records of its own (the cached series values); none of them is the sheet's.
        if (!skipSubstream(&at)) return fail(why, "its worksheet is cut short");
        continue;
      }
      uint16_t row = 0, column = 0, xf = 0;
      const bool cell = type == kLabelSst || type == kLabel || type == kRString || type == kNumber ||
                        type == kRk || type == kBoolErr || type == kFormula;
      if (cell && (!r.read16(&row) || !r.read16(&column) || !r.read16(&xf)))
        return fail(why, "a cell record of its worksheet is damaged");
      std::string text;
      switch (type) {
        case kLabelSst: {
          uint32_t index = 0;
          if (!r.read32(&index) || index >= strings_.size())
            return fail(why, "a cell refers to a string it does not hold");
          if (column > 0xFF) return fail(why, "a cell of its worksheet lies beyond column IV");
          if (!sheet_->putKept(uint32_t{row} + 1, uint32_t{column} + 1, strings_[index]))
            return tooLarge(why);
          continue;
        }
        case kLabel:
        case kRString:
          if (!r.string(2, &text)) return fail(why, "a text cell of its worksheet is damaged");
          break;
        case kNumber: {
          const unsigned char* p;
          if (!r.bytes(8, &p)) return fail(why, "a number cell of its worksheet is damaged");
          text = formats_.cellText(f64(p), xf);
          break;
        }
        case kRk: {
          uint32_t rk = 0;
          if (!r.read32(&rk)) return fail(why, "a number cell of its worksheet is damaged");
          text = formats_.cellText(rkNumber(rk), xf);
          break;
        }
        case kMulRk: {
          uint16_t first = 0;
          if (!r.read16(&row) || !r.read16(&first))
            return fail(why, "a number row of its worksheet is damaged");
          const unsigned char* p;
          // Pairs of format and RK number, then the last column.
          for (uint32_t c = first; r.bytes(6, &p); ++c) {
            if (c > 0xFF) return fail(why, "a number row of its worksheet is damaged");
            if (!sheet_->put(uint32_t{row} + 1, c + 1, formats_.cellText(rkNumber(u32(p + 2)), u16(p))))
              return tooLarge(why);
          }
          continue;
        }
        case kBoolErr: {
          unsigned char value = 0, isError = 0;
          if (!r.read8(&value) || !r.read8(&isError)) return fail(why, "a cell of its worksheet is damaged");
          text = isError != 0 ? errorText(value) : (value != 0 ? "True" : "False");
          break;
        }
        case kFormula: {
          const unsigned char* p;
          if (!r.bytes(8, &p)) return fail(why, "a formula cell of its worksheet is damaged");
          if (u16(p + 6) != 0xFFFF) {
            text = formats_.cellText(f64(p), xf);
          } else if (p[0] == 0) {
            formulaString = true;
            formulaRow = row;
            formulaColumn = column;
            continue;
          } else if (p[0] == 1) {
            text = p[2] != 0 ? "True" : "False";
          } else if (p[0] == 2) {
            text = errorText(p[2]);
          }
          break;
        }
        case kString:
          if (!formulaString) continue;
          formulaString = false;
          if (!r.string(2, &text)) return fail(why, "a formula's text result is damaged");
          if (!sheet_->put(uint32_t{formulaRow} + 1, uint32_t{formulaColumn} + 1, text)) return tooLarge(why);
          continue;
        default: continue;
      }
      if (column > 0xFF) return fail(why, "a cell of its worksheet lies beyond column IV");
      if (!sheet_->put(uint32_t{row} + 1, uint32_t{column} + 1, text)) return tooLarge(why);
    }
  }

 private:
  // Moves `at` past the EOF that ends a substream whose BOF has just been read, and past any
  // substreams nested in it.
  bool skipSubstream(size_t* at) const {
    for (size_t depth = 1; depth > 0;) {
      RecordReader r(stream_, *at);
      if (!r.ok()) return false;
      *at = r.next();
      if (r.type() == kBof) ++depth;
      if (r.type() == kEof) --depth;
    }
    return true;
  }

  static bool fail(std::string* why, const char* text) {
    *why = text;
    return false;
  }
  bool tooLarge(std::string* why) const {
    *why = "it is too large: its worksheet " + sheet_->full();
    return false;
  }

  const Bytes& stream_;
  Worksheet* sheet_;
  std::vector<Worksheet::TextId> strings_;
  NumberFormats formats_;
};

}  // namespace

Status readXlsSheet(const std::string& path, std::string_view sheetName, Worksheet* sheet) {
  auto damaged = [&](const std::string& why) { return workbookUnreadable(path, why); };
  std::ifstream in(filePath(path), std::ios::binary);
  if (!in) return workbookNotFound(path);
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || static_cast<uint64_t>(size) > kMaxFileSize) return damaged("it is too large");
  in.seekg(0);
  Bytes file(static_cast<size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(file.data()), size)) return damaged("it cannot be read");

  std::string why;
  Bytes stream;
  CompoundFile compound(file);
  if (!compound.stream("Workbook", "Book", &stream, &why)) return damaged(why);

  BiffReader biff(stream, sheet);
  std::vector<SheetEntry> sheets;
  if (!biff.globals(&sheets, &why)) return damaged(why);
  for (const SheetEntry& e : sheets) {
    if (!sameIgnoringCase(e.name, sheetName)) continue;
    if (!biff.cells(e.offset, &why)) return damaged(why);
    sheet->finish();
    return Status::OK();
  }
  return worksheetMissing(path, sheetName);
}

}  // namespace quorvex
