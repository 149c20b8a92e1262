/*
 * Builds .xls files in memory byte by byte, so that tests can shape them freely. The cell
 * functions each return one BIFF record; strung together these form a sheet's records, which
 * workbookStream places behind the globals, and compoundFile wraps the resulting stream in
 * sectors. Numbers go out low byte first, and rows and columns are written as given, counted from
 * zero as the format does.
 */
#include "tests/import/xls_builder.h"

#include <cstring>

namespace quorvex::testing {

ByteString le16(uint16_t v) { return ByteString{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
ByteString le32(uint32_t v) {
  return le16(static_cast<uint16_t>(v & 0xFFFF)) + le16(static_cast<uint16_t>(v >> 16));
}
// Copies the bits, since a cast would convert the value: 1.0 becomes six zero bytes, then F0 3F.
ByteString le64double(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return le32(static_cast<uint32_t>(bits)) + le32(static_cast<uint32_t>(bits >> 32));
}

// The length field has 16 bits and nothing here splits longer data, so callers keep it below 64
// KB.
ByteString record(uint16_t type, const ByteString& data) {
  return le16(type) + le16(static_cast<uint16_t>(data.size())) + data;
}

namespace {
ByteString bof(uint16_t version, uint16_t kind) {
  return record(0x0809, le16(version) + le16(kind) + le16(0) + le16(0) + le32(0) + le32(0));
}
const ByteString kEof = record(0x000A, "");
ByteString cellHead(uint16_t row, uint16_t column) { return le16(row) + le16(column) + le16(15); }
}  // namespace

ByteString workbookStream(const std::vector<BiffSheet>& sheets, const ByteString& globalsExtra,
                          const ByteString& sst, uint16_t version) {
  // BOUNDSHEET: offset, state, kind, name as a short string of 8-bit characters.
  auto boundSheet = [](uint32_t offset, const std::string& name) {
    return record(0x0085,
                  le32(offset) + ByteString{0, 0} + static_cast<char>(name.size()) + ByteString{0} + name);
  };
  // A BOUNDSHEET holds its sheet's offset in the whole stream, so the size of the globals must be
  // known before any is written. Two sheets with one-letter names, no records and no extras give
  // 20 + 2 * 13 + 4 = 50, so they start at 50 and 74.
  size_t globalsSize = bof(version, 5).size() + globalsExtra.size() + sst.size() + kEof.size();
  for (const BiffSheet& s : sheets) globalsSize += boundSheet(0, s.name).size();
  ByteString globals = bof(version, 5) + globalsExtra;
  ByteString substreams;
  for (const BiffSheet& s : sheets) {
    globals += boundSheet(static_cast<uint32_t>(globalsSize + substreams.size()), s.name);
    substreams += bof(version, 0x10) + s.records + kEof;
  }
  return globals + sst + kEof + substreams;
}

ByteString compoundFile(const ByteString& streamIn, bool loopChain, const std::string& streamName) {
  ByteString stream = streamIn;
  // Streams under 4096 bytes belong in small sectors, which this container does not have, so
  // shorter ones are padded.
  if (stream.size() < 4096) stream.resize(4096, '\0');
  const size_t sectors = (stream.size() + 511) / 512;
  stream.resize(sectors * 512, '\0');
  // The allocation table's own sectors come first, then the directory, then the stream; the header
  // lists up to 109 table sectors, enough for a stream of about 7 MB.
  size_t fatSectors = 1;
  while (fatSectors * 128 < fatSectors + 1 + sectors) ++fatSectors;
  // A table sector holds 128 entries and must cover itself, the directory and the stream, so 127
  // stream sectors already need two.
  const auto directorySector = static_cast<uint32_t>(fatSectors);
  const auto streamStart = static_cast<uint32_t>(fatSectors + 1);

  ByteString header = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + ByteString(16, '\0');
  header += le16(0x3E) + le16(3) + le16(0xFFFE) + le16(9) + le16(6) + ByteString(6, '\0');
  header += le32(0) + le32(static_cast<uint32_t>(fatSectors)) + le32(directorySector) + le32(0) + le32(4096) +
            le32(0xFFFFFFFE) + le32(0) + le32(0xFFFFFFFE) + le32(0);
  for (size_t i = 0; i < 109; ++i) header += le32(i < fatSectors ? static_cast<uint32_t>(i) : 0xFFFFFFFF);

  ByteString fat;
  for (size_t i = 0; i < fatSectors; ++i) fat += le32(0xFFFFFFFD);
  fat += le32(0xFFFFFFFE);  // the directory
  for (size_t i = 0; i < sectors; ++i) {
    const bool last = i + 1 == sectors;
    // A 4096-byte stream fills sectors 2 to 9: its entries read 3 to 9, then the end mark. With
    // loopChain the last points back to 2, and the chain has no end.
    fat += le32(last ? (loopChain ? streamStart : 0xFFFFFFFEu) : static_cast<uint32_t>(streamStart + i + 1));
  }
  while (fat.size() < fatSectors * 512) fat += le32(0xFFFFFFFF);

  auto entry = [](const std::string& name, uint8_t type, uint32_t start, uint32_t size) {
    ByteString e;
    for (char c : name) e += ByteString{c, '\0'};
    e.resize(64, '\0');
    // In bytes with the closing zero, so "Root Entry" gives 22. The name field's 64 bytes leave
    // room for 31 characters.
    e += le16(static_cast<uint16_t>((name.size() + 1) * 2));
    e += static_cast<char>(type);
    e += '\1';                                 // black
    e += le32(0xFFFFFFFF) + le32(0xFFFFFFFF);  // siblings
    // The root names entry 1 as its child, so the stream must stay second in the directory.
    e += le32(type == 5 ? 1 : 0xFFFFFFFF);     // child
    e += ByteString(16 + 4 + 16, '\0');        // class, state, times
    e += le32(start) + le32(size) + le32(0);
    return e;
  };
  ByteString directory = entry("Root Entry", 5, 0xFFFFFFFE, 0) +
                         entry(streamName, 2, streamStart, static_cast<uint32_t>(stream.size()));
  directory.resize(512, '\0');
  return header + fat + directory + stream;
}

ByteString number(uint16_t row, uint16_t column, double value) {
  return record(0x0203, cellHead(row, column) + le64double(value));
}
ByteString label(uint16_t row, uint16_t column, const std::string& latin1) {
  return record(0x0204,
                cellHead(row, column) + le16(static_cast<uint16_t>(latin1.size())) + ByteString{0} + latin1);
}
ByteString labelSst(uint16_t row, uint16_t column, uint32_t index) {
  return record(0x00FD, cellHead(row, column) + le32(index));
}
ByteString boolErr(uint16_t row, uint16_t column, uint8_t value, bool isError) {
  return record(0x0205,
                cellHead(row, column) + ByteString{static_cast<char>(value), static_cast<char>(isError)});
}
ByteString mulRk(uint16_t row, uint16_t firstColumn, const std::vector<uint32_t>& rks) {
  ByteString data = le16(row) + le16(firstColumn);
  for (uint32_t rk : rks) data += le16(15) + le32(rk);
  // The last column: three values from column 2 end at 4. The list needs at least one value.
  data += le16(static_cast<uint16_t>(firstColumn + rks.size() - 1));
  return record(0x00BD, data);
}
ByteString formulaNumber(uint16_t row, uint16_t column, double value) {
  return record(0x0006, cellHead(row, column) + le64double(value) + le16(0) + le32(0) + le16(0));
}
ByteString formulaSpecial(uint16_t row, uint16_t column, uint8_t kind, uint8_t value) {
  // The closing FF FF tells this result from a number, as a double with those bytes would be a
  // NaN.
  ByteString result{static_cast<char>(kind), 0, static_cast<char>(value), 0, 0, 0, '\xFF', '\xFF'};
  return record(0x0006, cellHead(row, column) + result + le16(0) + le32(0) + le16(0));
}
// Holds no row or column, so it belongs directly after the formula whose text it gives.
ByteString stringRecord(const std::string& latin1) {
  return record(0x0207, le16(static_cast<uint16_t>(latin1.size())) + ByteString{0} + latin1);
}

}  // namespace quorvex::testing
