// Hand-made .xls files for the forms of BIFF records that no writer at hand produces on demand
// (error cells, strings split over records, password protection, damage): a BIFF8 workbook stream
// put together record by record, wrapped in a compound file of 512-byte sectors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvex::testing {

using ByteString = std::string;

ByteString le16(uint16_t v);
ByteString le32(uint32_t v);
ByteString le64double(double v);

// One BIFF record: type, length, data.
ByteString record(uint16_t type, const ByteString& data);

// A workbook stream: the globals (BOF, `globalsExtra`, one BOUNDSHEET per sheet, `sst`, EOF), then
// each sheet's substream (BOF, its records, EOF). The BOUNDSHEET offsets are filled in.
struct BiffSheet {
  std::string name;
  ByteString records;
};
ByteString workbookStream(const std::vector<BiffSheet>& sheets, const ByteString& globalsExtra = {},
                          const ByteString& sst = {}, uint16_t version = 0x0600);

// A compound file holding `stream` as "Workbook", or as `streamName` (padded to at least 4096 bytes,
// so it lies in the large sectors; up to about 7 MB). `loopChain` makes the stream's sector chain
// point back at itself.
ByteString compoundFile(const ByteString& stream, bool loopChain = false,
                        const std::string& streamName = "Workbook");

// Cell records.
ByteString number(uint16_t row, uint16_t column, double value);
ByteString label(uint16_t row, uint16_t column, const std::string& latin1);
ByteString labelSst(uint16_t row, uint16_t column, uint32_t index);
ByteString boolErr(uint16_t row, uint16_t column, uint8_t value, bool isError);
ByteString mulRk(uint16_t row, uint16_t firstColumn, const std::vector<uint32_t>& rks);
// A formula with a number result, or with a special result (0 text, 1 boolean, 2 error) whose value
// byte is `value`; a text result is followed by its STRING record.
ByteString formulaNumber(uint16_t row, uint16_t column, double value);
ByteString formulaSpecial(uint16_t row, uint16_t column, uint8_t kind, uint8_t value);
ByteString stringRecord(const std::string& latin1);

}  // namespace quorvex::testing
