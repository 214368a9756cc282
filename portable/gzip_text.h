#pragma once
// Session records on disk are gzip streams (zcat reads them): the text of a busy line shrinks
// several times over, so the record folder's allowance holds the last hours instead of minutes.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace lumtor::portable {

class GzipWriter {
 public:
  GzipWriter();
  GzipWriter(const GzipWriter&) = delete;
  GzipWriter& operator=(const GzipWriter&) = delete;
  ~GzipWriter();

  // The bytes that carry `text`, flushed: the file holds everything added so far in a form a
  // reader takes even when the program is killed before finish().
  std::string add(std::string_view text);
  // The stream's end; nothing may be added after it.
  std::string finish();

 private:
  struct Stream;
  std::string deflateSome(std::string_view text, int flush);
  std::unique_ptr<Stream> stream_;
};

// Whether the bytes start as a gzip stream does.
bool isGzip(std::string_view bytes);

// The text of a gzip stream, at most `maxBytes` of it. A stream cut short (the writer was killed)
// gives what it holds. Throws std::runtime_error with the reason, in a few words, when the bytes
// are no gzip stream, are damaged or hold more than `maxBytes`.
std::string gunzip(std::string_view bytes, std::size_t maxBytes);

}  // namespace lumtor::portable
