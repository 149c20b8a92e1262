#include "tests/import/hostile_workbooks.h"

#include <zip.h>

#include <cstring>
#include <memory>

namespace quorvex::testing {

// Opens both worksheet and sheetData, so a writer that starts with this must finish with
// kSheetTail for the XML to be well formed.
const char* const kSheetHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
const char* const kSheetTail = "</sheetData></worksheet>";

namespace {

// Feeds libzip from a PartWriter, a piece at a time.
struct StreamedSource {
  PartWriter writer;
  std::string pending;
  // Bytes of pending already handed to libzip; when it equals pending.size(), the next piece is
  // needed.
  size_t used = 0;
  bool done = false;
};

zip_int64_t streamedCallback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* s = static_cast<StreamedSource*>(userdata);
  switch (cmd) {
    case ZIP_SOURCE_OPEN: return 0;
    case ZIP_SOURCE_READ: {
      // Loops rather than calling once because a writer may return true with an empty piece, and a
      // read of 0 bytes would tell libzip the part has ended.
      while (s->used == s->pending.size() && !s->done) {
        s->pending.clear();
        s->used = 0;
        s->done = !s->writer(&s->pending);
      }
      const size_t n = std::min<size_t>(len, s->pending.size() - s->used);
      std::memcpy(data, s->pending.data() + s->used, n);
      s->used += n;
      return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      // No field is marked valid, so the size stays unknown to libzip until the data has been
      // read.
      zip_stat_init(st);
      return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR: return 2 * sizeof(int);
    // libzip sends this when it drops the source, which makes it the owner of the state once
    // zip_source_function has succeeded.
    case ZIP_SOURCE_FREE: delete s; return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: return -1;
  }
}

}  // namespace

bool writeZipStreamed(const std::string& path, const std::map<std::string, std::string>& parts,
                      const std::string& streamed, PartWriter writer, std::string* error) {
  int code = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (z == nullptr) {
    *error = "cannot create " + path;
    return false;
  }
  // The message is taken before zip_discard, which frees the handle that zip_strerror reads from.
  auto fail = [&](const char* what) {
    *error = std::string(what) + ": " + zip_strerror(z);
    zip_discard(z);
    return false;
  };
  for (const auto& [name, content] : parts) {
    if (name == streamed) continue;
    // The final 0 means libzip neither copies nor frees the buffer, so the strings in parts must
    // stay alive and unchanged until zip_close.
    zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
    if (src == nullptr || zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE) < 0)
      return fail("adding a part");
  }
  auto* state = new StreamedSource{std::move(writer), {}, 0, false};
  zip_source_t* src = zip_source_function(z, streamedCallback, state);
  if (src == nullptr) {
    // No source exists yet to send ZIP_SOURCE_FREE, so the state is deleted by hand.
    delete state;
    return fail("making the streamed part");
  }
  const zip_int64_t index = zip_file_add(z, streamed.c_str(), src, ZIP_FL_OVERWRITE);
  if (index < 0) {
    // A failed add leaves the source with the caller; freeing it also deletes the state through
    // the callback.
    zip_source_free(src);
    return fail("adding the streamed part");
  }
  // The fastest deflate: a hostile part of gigabytes is written in seconds.
  zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
  // The writer runs in here, and a failed close leaves the handle open, so fail can still read its
  // error and discard it.
  if (zip_close(z) != 0) return fail("writing the archive");
  return true;
}

// The arguments are pasted in as raw XML: sheetName must already be escaped for an attribute,
// sheetData holds row elements and sharedStrings holds the entries inside sst.
std::map<std::string, std::string> minimalXlsxParts(const std::string& sheetName,
                                                    const std::string& sheetData,
                                                    const std::string& sharedStrings) {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::map<std::string, std::string> parts;
  parts["[Content_Types].xml"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
  parts["_rels/.rels"] =
      "<?xml version=\"1.0\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
      "Type=\"" +
      rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
  parts["xl/workbook.xml"] = "<?xml version=\"1.0\"?><workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                             "\"><sheets><sheet name=\"" + sheetName +
                             "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  std::string rels =
      "<?xml version=\"1.0\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
      "Type=\"" +
      rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
  // With no shared strings, both the part and its relationship are left out, so the workbook never
  // points at a missing file.
  if (!sharedStrings.empty()) {
    rels += "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    parts["xl/sharedStrings.xml"] =
        "<?xml version=\"1.0\"?><sst xmlns=\"" + main + "\">" + sharedStrings + "</sst>";
  }
  parts["xl/_rels/workbook.xml.rels"] = rels + "</Relationships>";
  parts["xl/worksheets/sheet1.xml"] = "<?xml version=\"1.0\"?><worksheet xmlns=\"" + main + "\"><sheetData>" +
                                      sheetData + "</sheetData></worksheet>";
  return parts;
}

PartWriter repeated(std::string head, std::string unit, uint64_t count, std::string tail) {
  enum { kHead, kBody, kTail, kDone };
  // Held by shared pointer because the lambda's own captures are const; copies of the returned
  // writer therefore advance together.
  auto state = std::make_shared<int>(kHead);
  auto left = std::make_shared<uint64_t>(count);
  return [=](std::string* out) {
    switch (*state) {
      case kHead:
        *out = head;
        *state = kBody;
        return true;
      case kBody: {
        // About a mebibyte a piece.
        const uint64_t n =
            std::min<uint64_t>(*left, std::max<uint64_t>(1, (1u << 20) / std::max<size_t>(1, unit.size())));
        out->reserve(n * unit.size());
        for (uint64_t i = 0; i < n; ++i) out->append(unit);
        *left -= n;
        if (*left == 0) *state = kTail;
        return true;
      }
      case kTail:
        *out = tail;
        *state = kDone;
        return true;
      default: return false;
    }
  };
}

bool writeLongCellAddressWorkbook(const std::string& path, uint64_t letters, std::string* error) {
  return writeZipStreamed(path, minimalXlsxParts("Sheet1", ""), "xl/worksheets/sheet1.xml",
                          repeated(std::string(kSheetHead) + "<row><c r=\"", "A", letters,
                                   std::string("\"/></row>") + kSheetTail),
                          error);
}

// Columns A and B refer to shared strings 0 and 1, so the workbook needs at least two entries
// there.
PartWriter collegeRows(uint32_t rows) {
  auto next = std::make_shared<uint32_t>(0);  // 0: the head and title row still to come
  return [=](std::string* out) {
    if (*next > rows + 1) return false;
    if (*next == 0) {
      *out = std::string(kSheetHead) +
             "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Degree</t></is></c></row>";
      *next = 2;
      return true;
    }
    // Sheet rows run from 2 to rows + 1, up to 4096 a call. For 5000 rows, the calls give the
    // head, rows 2 to 4097, then rows 4098 to 5001 with the tail.
    for (int i = 0; i < 4096 && *next <= rows + 1; ++i, ++*next) {
      const std::string r = std::to_string(*next);
      // Values depend only on the row number, so a test can predict them: row 9 has reg 8, giving
      // 8, 10000008, QP1, 56.5 and 3 in columns C to G.
      const uint32_t reg = *next - 1;
      out->append("<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"s\"><v>0</v></c><c r=\"B" + r +
                  "\" t=\"s\"><v>1</v></c><c r=\"C" + r + "\"><v>" + std::to_string(reg % 977) +
                  "</v></c><c r=\"D" + r + "\" t=\"inlineStr\"><is><t>" + std::to_string(10000000 + reg) +
                  "</t></is></c><c r=\"E" + r + "\" t=\"inlineStr\"><is><t>QP" + std::to_string(reg % 7) +
                  "</t></is></c><c r=\"F" + r + "\"><v>" + std::to_string(reg * 7 % 101) +
                  ".5</v></c><c r=\"G" + r + "\"><v>" + std::to_string(reg * 13 % 101) + "</v></c></row>");
    }
    if (*next > rows + 1) out->append(kSheetTail);
    return true;
  };
}

}  // namespace quorvex::testing
