#pragma once
// A session record's file read whole, after making sure it is one: a folder, a device, a pipe or
// a file far larger than any record the program writes would otherwise crash the reader or fill
// the memory.
#include <cstdint>
#include <string>

namespace lumtor::sim {

// Larger than the whole allowance of the record folder, so a real record always fits.
inline constexpr std::uintmax_t kMaxRecordBytes = 256u * 1024 * 1024;

// The file's bytes. Throws std::runtime_error with one sentence naming the file and what is
// wrong with it when it is no regular file, is larger than kMaxRecordBytes or cannot be read.
std::string readRecordFile(const std::string& path);

}  // namespace lumtor::sim
