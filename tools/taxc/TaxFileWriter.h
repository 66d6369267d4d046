// The tax-table compiler's writer: turns the model of a tax-table file into
// the resources of "Zeruvu Rivodadi.tax" (every number big-endian, every
// text MacRoman) and writes the resource fork's bytes into a plain file.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ResourceFork.h"
#include "tools/taxc/TaxSource.h"

namespace taxc {

// The offset added to the tax year in the stored file settings; the engine
// subtracts the same offset when it reports the year.
int32_t TaxYearOffset();

// Sizes of the stored records.
constexpr std::size_t kSimpleMethodSize = 60;
constexpr std::size_t kComplexMethodSize = 48;
constexpr std::size_t kLocationSize = 276;
constexpr std::size_t kTableSetSize = 284;
constexpr std::size_t kTableRowSize = 48;
constexpr std::size_t kVariableSize = 798;
constexpr std::size_t kBaseTaxSize = 560;
constexpr std::size_t kFileSettingsSize = 1036;
constexpr std::size_t kHolidayDatesSize = 64;

// The resources of the file: 'SMts', 'Cmts' with 'peFm', 'caFm' and 'ptFm',
// 'Lcls', 'Tbls' with 'TblD', 'Vars' with 'Vopt', 'BTxs', 'FlSt' 128 and
// 'Hldy' 128 (when the source has holidays), and last 'TSum' 128, the
// checksum of the tables (RBChecksum.h). Each list is numbered from 128
// without gaps in the order of the source.
platform::rfork::Fork BuildTaxFork(const TaxSource& source);

// Reads the sources at sourcePath and writes the resource fork's bytes to
// outputPath: first to outputPath + ".tmp" beside it, then renamed over the
// old file. Problems go to errors as "file:line: message"; the result is
// the process exit code (0 done, 1 nothing written).
int CompileTaxFile(const std::string& sourcePath, const std::string& outputPath, std::ostream& errors);

}  // namespace taxc
