#pragma once
// A session record's file read whole, after making sure it is one: a folder, a device, a pipe or
// a file far larger than any record the program writes would otherwise crash the reader or fill
// the memory. Compressed records are unpacked; plain ones (earlier versions) read as they are.
#include <cstdint>
#include <string>

namespace lumtor::portable {

// Larger than the whole allowance of the record folder, so a real record always fits, on the
// disk and unpacked.
inline constexpr std::uintmax_t kMaxRecordBytes = 256u * 1024 * 1024;

// The record's text; `path` in UTF-8. Throws std::runtime_error with one sentence naming the file and what is
// wrong with it when it is no regular file, is larger than kMaxRecordBytes (packed or unpacked),
// is a damaged compressed record or cannot be read. `consequence` ends the sentence ("nothing
// is replayed").
std::string readRecordFile(const std::string& path, const std::string& consequence);

}  // namespace lumtor::portable
