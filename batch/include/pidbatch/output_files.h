// Where a batch run's tables and images go.
#pragma once

#include <pidstorage/file_contents.h>

#include <string>

namespace pidbatch {

// Throws EUsageError when file is one of the parameter files memo1.txt,
// memo3.txt, memo5.txt of the current directory, by any name or link: a
// batch run never writes them.
void CheckNotParameterFile(const std::string& file, const char* option);

// A CSV table (pidtable::CsvTable, StreamedCsv) to file, replacing it
// atomically, or to standard output for "-". Throws pidstorage::EFileError.
void WriteCsv(const std::string& file, const pidstorage::FileContents& table);

}  // namespace pidbatch
