/*
 * Builds and inspects packages for the reader's tests. RawDeflate makes raw Deflate streams with
 * zlib, and AssemblePackage lays them out record by record: local headers and data, then the
 * central directory, then the end record. BuildPackage writes through ZipWriter instead. LayoutOf
 * walks a finished package back to the offsets of its records, so tests can patch fields with
 * Put16At and Put32At. CaptureEnv keeps written files in its map, and Recorder, Codes and Crc
 * check what the reader reported and wrote.
 */
#include "engine/package/tests/package_test_support.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "base/testing/testing.h"
#include "base/text.h"
#include "engine/package/zip_format.h"

namespace package::testing_package {

// Reopening a path empties its content. The returned file writes into the map's string, and
// std::map keeps that reference valid while other paths are added.
std::unique_ptr<base::WritableFile> CaptureEnv::OpenWrite(const std::string& p) {
  std::string& data = files[p];
  data.clear();
  return std::make_unique<testing_support::StringFile>(&data);
}

std::unique_ptr<base::WritableFile> CaptureEnv::CreateNew(const std::string& p) {
  // A path already in the map gets null, so a second CreateNew of the same path fails.
  return files.count(p) ? nullptr : OpenWrite(p);
}

bool CaptureEnv::MoveOver(const std::string& from, const std::string& to) {
  auto it = files.find(from);
  if (it == files.end()) return false;
  // The content is moved out before erase destroys the element.
  std::string data = std::move(it->second);
  files.erase(it);
  files[to] = std::move(data);
  return true;
}

std::string RawDeflate(const std::vector<std::string>& parts, int level) {
  z_stream z{};
  // Negative window bits make raw Deflate, with no zlib header or trailer.
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(parts[i].data()));
    z.avail_in = static_cast<uInt>(parts[i].size());
    // Each part but the last ends in a sync flush, so the next part begins a new block; the last
    // part finishes the stream.
    const int flush = i + 1 == parts.size() ? Z_FINISH : Z_SYNC_FLUSH;
    int r = Z_OK;
    do {
      char buf[16384];
      z.next_out = reinterpret_cast<Bytef*>(buf);
      z.avail_out = sizeof buf;
      r = deflate(&z, flush);
      // Z_BUF_ERROR is accepted because a call that can make no progress returns it, for example
      // after a flush that exactly filled the previous buffer.
      EXPECT_TRUE(r == Z_OK || r == Z_STREAM_END || r == Z_BUF_ERROR) << r;
      out.append(buf, sizeof buf - z.avail_out);
    } while (z.avail_out == 0 || (flush == Z_FINISH && r != Z_STREAM_END));
  }
  deflateEnd(&z);
  return out;
}

std::string AssemblePackage(const std::vector<RawMember>& members) {
  uint32_t dos = 0;
  ParseDosDateTime("2020-01-02 03:04:06", &dos);
  std::string out, directory;
  for (const RawMember& m : members) {
    zip::MemberFields f;
    f.versionMadeBy = 20;  // host MS-DOS
    f.versionNeeded = 20;
    f.method = m.method;
    f.dateTime = dos;
    f.crc = m.crc;
    f.packedSize = static_cast<uint32_t>(m.packed.size());
    f.size = m.size;
    f.externalAttributes = 0x20;
    // The offset is taken before the header is appended, so the central header points at the start
    // of the local header.
    f.localHeaderOffset = static_cast<uint32_t>(out.size());
    zip::AppendLocalHeader(&out, f, m.name);
    out += m.packed;
    zip::AppendCentralHeader(&directory, f, m.name);
  }
  // The directory begins right after the last member's data, and the end record gives its entry
  // count, size and offset.
  const uint32_t at = static_cast<uint32_t>(out.size());
  out += directory;
  zip::AppendEndRecord(&out, static_cast<uint16_t>(members.size()), static_cast<uint32_t>(directory.size()), at);
  return out;
}

std::string BuildPackage(const std::vector<Item>& items, int level) {
  std::string out;
  testing_support::StringFile file(&out);
  ZipWriter zip(file, level);
  for (const Item& it : items) {
    const bool folder = !it.name.empty() && it.name.back() == '\\';
    // A folder gets attribute 0x10 in place of the item's own.
    ZipMember m{base::AnsiToOem(it.name), it.time, folder ? 0x10u : it.attributes, zip::kHostMsDos};
    const bool ok = folder ? zip.AddFolder(m) : zip.AddBytes(m, it.data);
    EXPECT_TRUE(ok) << zip.Error();
  }
  EXPECT_TRUE(zip.Finish()) << zip.Error();
  return out;
}

Layout LayoutOf(const std::string& z) {
  Layout l;
  const auto* p = reinterpret_cast<const uint8_t*>(z.data());
  // This assumes the end record is the last thing in the package, with no comment after it.
  l.endRecord = z.size() - zip::end::kSize;
  zip::EndRecord end;
  EXPECT_TRUE(zip::ParseEndRecord(p + l.endRecord, &end));
  l.directory = end.directoryOffset;
  size_t pos = l.directory;
  for (int i = 0; i < end.entries; ++i) {
    zip::MemberFields f;
    uint16_t n, e, c;
    EXPECT_TRUE(zip::ParseCentralHeader(p + pos, &f, &n, &e, &c));
    l.central.push_back(pos);
    l.local.push_back(f.localHeaderOffset);
    const uint8_t* lh = p + f.localHeaderOffset;
    // The data begins after the local header's own name and extra lengths, which may differ from
    // the central ones.
    l.data.push_back(f.localHeaderOffset + zip::local::kSize + zip::Get16(lh + zip::local::kNameLength) +
                     zip::Get16(lh + zip::local::kExtraLength));
    // The next central header follows the fixed part plus this header's name, extra field and
    // comment.
    pos += zip::central::kSize + n + e + c;
  }
  return l;
}

void Put16At(std::string* z, size_t at, uint16_t v) { zip::Put16(reinterpret_cast<uint8_t*>(z->data()) + at, v); }
void Put32At(std::string* z, size_t at, uint32_t v) { zip::Put32(reinterpret_cast<uint8_t*>(z->data()) + at, v); }
uint32_t Get32At(const std::string& z, size_t at) {
  return zip::Get32(reinterpret_cast<const uint8_t*>(z.data()) + at);
}

NotifyCallback Recorder(std::vector<Note>* notes) {
  return [notes](int32_t code, ZipEntryInfo& e) {
    notes->push_back({code, e.Code, e.Name, e.Size, e.PackedSize, e.Attributes, e.DateTime,
                      e.Method, e.Ratio});
  };
}

std::vector<int32_t> Codes(const std::vector<Note>& notes) {
  std::vector<int32_t> out;
  for (const Note& n : notes) out.push_back(n.code);
  return out;
}

uint32_t Crc(const std::string& bytes) {
  // Starting from 0 gives the standard CRC-32 of the whole string; an empty string gives 0.
  return crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
}

}  // namespace package::testing_package
