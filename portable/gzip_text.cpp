#include "portable/gzip_text.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace lumtor::portable {

namespace {

// 15 bits of window plus 16: a gzip header and trailer around the deflate stream.
constexpr int kGzipWindowBits = 15 + 16;
// Record lines are repetitive hexadecimal: the fastest level already packs test mode's record
// seven to eight times (bench_record_size); level 6 packed a fifth more but added about a third
// to the processor time of the whole program receiving at full line speed on the test-mode page.
constexpr int kLevel = 1;

unsigned chunkSize(std::size_t left) { return static_cast<unsigned>(std::min<std::size_t>(left, 1u << 30)); }

}  // namespace

struct GzipWriter::Stream {
  z_stream z{};
};

GzipWriter::GzipWriter() : stream_(std::make_unique<Stream>()) {
  if (deflateInit2(&stream_->z, kLevel, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("zlib could not start");
  }
}

GzipWriter::~GzipWriter() { deflateEnd(&stream_->z); }

std::string GzipWriter::add(std::string_view text) { return deflateSome(text, Z_SYNC_FLUSH); }

std::string GzipWriter::finish() { return deflateSome({}, Z_FINISH); }

std::string GzipWriter::deflateSome(std::string_view text, int flush) {
  z_stream& z = stream_->z;
  std::string out;
  char buffer[16384];
  std::size_t done = 0;
  while (true) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data() + done));
    z.avail_in = chunkSize(text.size() - done);
    std::size_t offered = z.avail_in;
    bool last = done + offered == text.size();
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    int result = deflate(&z, last ? flush : Z_NO_FLUSH);
    done += offered - z.avail_in;
    out.append(buffer, sizeof buffer - z.avail_out);
    if (result == Z_STREAM_END) break;
    // With room left in the buffer, deflate has taken all it was given and flushed it.
    if (last && z.avail_out != 0 && done == text.size()) break;
  }
  return out;
}

bool isGzip(std::string_view bytes) { return bytes.size() >= 2 && bytes[0] == '\x1F' && bytes[1] == '\x8B'; }

std::string gunzip(std::string_view bytes, std::size_t maxBytes) {
  if (!isGzip(bytes)) throw std::runtime_error("not a gzip stream");
  z_stream z{};
  if (inflateInit2(&z, kGzipWindowBits) != Z_OK) throw std::runtime_error("zlib could not start");
  std::string out;
  char buffer[65536];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = chunkSize(bytes.size());
  int result = Z_OK;
  while (result == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    result = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
    if (out.size() > maxBytes) {
      inflateEnd(&z);
      throw std::runtime_error("unpacks to more than " + std::to_string(maxBytes / (1024 * 1024)) + " MB");
    }
  }
  inflateEnd(&z);
  // Z_BUF_ERROR with all input used: the stream was cut short after a flush.
  if (result == Z_STREAM_END || (result == Z_BUF_ERROR && z.avail_in == 0)) return out;
  throw std::runtime_error("is damaged (" + std::string(z.msg ? z.msg : "gzip data") + ")");
}

}  // namespace lumtor::portable
