// Packed session records: what goes in comes out, a stream cut short gives what it holds, and
// damaged or oversized streams are refused with their reason instead of filling the memory.
#include "linux/gzip_text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace lumtor::linux_platform {
namespace {

std::string packed(const std::string& text, bool finished = true) {
  GzipWriter packer;
  std::string out;
  for (std::size_t at = 0; at < text.size(); at += 1000) out += packer.add(text.substr(at, 1000));
  return finished ? out + packer.finish() : out;
}

TEST(GzipTextTest, WhatIsPackedUnpacksAsItWasFinishedOrCutShort) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "tx COM3 115200 54 30 " + std::to_string(i % 11) + "\n";
  for (const std::string& sample : {std::string(), std::string("\0\xFF\x1B", 3), text}) {
    EXPECT_EQ(gunzip(packed(sample), 1 << 20), sample);
    if (!sample.empty()) {
      EXPECT_EQ(gunzip(packed(sample, false), 1 << 20), sample) << "killed before the end";
    }
  }
}

TEST(GzipTextTest, DamagedOrOversizedStreamsAreRefusedWithTheirReason) {
  const std::string zeros(2 << 20, '0');
  struct Case {
    const char* what;
    std::string bytes;
    std::string says;
  };
  const Case cases[] = {
      {"no gzip at all", "plain text\n", "not a gzip stream"},
      {"broken block", std::string("\x1F\x8B\x08\x00\0\0\0\0\0\x03\xFF\xFF\xFF\xFF", 14), "is damaged (invalid block type)"},
      {"beyond the bound", packed(zeros), "unpacks to more than 1 MB"},
  };
  for (const Case& c : cases) {
    try {
      gunzip(c.bytes, 1 << 20);
      ADD_FAILURE() << c.what << ": read";
    } catch (const std::runtime_error& refused) {
      EXPECT_EQ(std::string(refused.what()), c.says) << c.what;
    }
  }
}

}  // namespace
}  // namespace lumtor::linux_platform
