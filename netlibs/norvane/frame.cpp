/*
 * Builds request and reply frames from structs and turns received bytes back into them,
 * little-endian throughout. An encoder writes a header with length 0, appends the fields through
 * ByteWriter and lets PatchBodyLength fill in the length at the end. Decoding takes two calls:
 * ParseHeader on the fixed-size header, then a body decoder on the bytes after it. ByteReader
 * checks each read against the bytes left, and a refusal comes back as false with a text in the
 * error argument. WriteValue, ReadValue, EncodedValueSize and IsWireTag each switch over the same
 * tags, so a new tag has to be added to all four.
 */
#include "netlibs/norvane/frame.h"

#include <algorithm>
#include <cstring>

#include "netlibs/norvane/large_pages.h"

namespace norvane {
namespace {

constexpr uint8_t kRequestMagic[4] = {'N', 'V', 'R', 'Q'};
constexpr uint8_t kReplyMagic[4] = {'N', 'V', 'R', 'P'};

enum : uint8_t {
  kInteger = 0, kBoolean = 1, kChar = 2, kExtended = 3, kShortString = 4, kCharPtr = 6, kObject = 7,
  kString = 11, kCurrency = 12, kInt64 = 16
};

// Divisor for the count check in ReadValues: with 9 bytes left, at most 4 values can follow.
constexpr size_t kSmallestValue = 2;  // tag byte and a one-byte payload

// Appends to a vector the caller owns and keeps alive. Numbers are built by shifting, so the bytes
// do not depend on the host's byte order.
class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
  void U8(uint8_t v) { out_.push_back(v); }
  void U16(uint16_t v) { Le(v, 2); }
  void U32(uint32_t v) { Le(v, 4); }
  void I64(int64_t v) { Le(static_cast<uint64_t>(v), 8); }
  void Raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out_.insert(out_.end(), b, b + n);
  }
  // The length is one byte, so 255 characters is the most it can describe; the caller must refuse
  // longer texts beforehand.
  void ShortText(std::string_view s) {
    U8(static_cast<uint8_t>(s.size()));
    Raw(s.data(), s.size());
  }
  void LongText(std::string_view s) {
    U32(static_cast<uint32_t>(s.size()));
    Raw(s.data(), s.size());
  }

 private:
  // Lowest byte first: 0x0102 with n = 2 goes out as 02 01.
  void Le(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  std::vector<uint8_t>& out_;
};

// A cursor over bytes it does not own. p_ and left_ move together in Skip, after the bounds check
// of the read. A single read that fails consumes nothing, but ShortText and LongText may already
// have consumed the length when the characters turn out to be missing.
class ByteReader {
 public:
  ByteReader(const uint8_t* p, size_t n) : p_(p), left_(n) {}
  size_t Left() const { return left_; }
  bool U8(uint8_t& v) {
    uint64_t x;
    if (!Le(x, 1)) return false;
    v = static_cast<uint8_t>(x);
    return true;
  }
  bool U32(uint32_t& v) {
    uint64_t x;
    if (!Le(x, 4)) return false;
    v = static_cast<uint32_t>(x);
    return true;
  }
  bool I64(int64_t& v) {
    uint64_t x;
    if (!Le(x, 8)) return false;
    v = static_cast<int64_t>(x);
    return true;
  }
  bool Raw(void* dst, size_t n) {
    if (n > left_) return false;
    std::memcpy(dst, p_, n);
    Skip(n);
    return true;
  }
  bool Text(size_t n, std::string& out) {
    if (n > left_) return false;
    if (n >= kLargePagesFrom) {
      // Reserving first gives the buffer its full size, so the assign below fits into it and the
      // advice still applies to the memory that gets filled.
      out.reserve(n);
      AdviseLargePages(out.data(), n);
    }
    out.assign(reinterpret_cast<const char*>(p_), n);
    Skip(n);
    return true;
  }
  // The next `n` bytes where they are, without copying them.
  bool View(size_t n, std::string_view& out) {
    if (n > left_) return false;
    out = std::string_view(reinterpret_cast<const char*>(p_), n);
    Skip(n);
    return true;
  }
  // Reads the u32 that lies `offset` bytes ahead without consuming anything.
  bool Peek32(size_t offset, uint32_t& v) const {
    // The offset is compared first because left_ - offset would wrap around for an offset past the
    // end.
    if (offset > left_ || left_ - offset < 4) return false;
    const uint8_t* q = p_ + offset;
    v = static_cast<uint32_t>(q[0]) | static_cast<uint32_t>(q[1]) << 8 | static_cast<uint32_t>(q[2]) << 16 |
        static_cast<uint32_t>(q[3]) << 24;
    return true;
  }
  bool ShortText(std::string& out) {
    uint8_t n;
    return U8(n) && Text(n, out);
  }
  bool LongText(std::string& out) {
    uint32_t n;
    return U32(n) && Text(n, out);
  }

 private:
  bool Le(uint64_t& v, int n) {
    if (static_cast<size_t>(n) > left_) return false;
    v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(p_[i]) << (8 * i);
    Skip(static_cast<size_t>(n));
    return true;
  }
  void Skip(size_t n) {
    p_ += n;
    left_ -= n;
  }
  const uint8_t* p_;
  size_t left_;
};

void WriteValue(ByteWriter& w, const WireValue& v) {
  w.U8(v.tag);
  switch (v.tag) {
    // A negative number keeps its two's complement form: -1 goes out as FF FF FF FF.
    case kInteger: w.U32(static_cast<uint32_t>(static_cast<int32_t>(v.number))); break;
    case kBoolean:
    case kChar: w.U8(static_cast<uint8_t>(v.number)); break;
    case kExtended: {
      // Shorter input is padded with zeros and longer input cut, so the payload is 10 bytes
      // whatever v.bytes holds, as EncodedValueSize counts it.
      uint8_t ext[kExtendedSize] = {};
      std::memcpy(ext, v.bytes.data(), std::min(v.bytes.size(), kExtendedSize));
      w.Raw(ext, kExtendedSize);
      break;
    }
    case kShortString: w.ShortText(v.Bytes()); break;
    case kCharPtr:
    case kString: w.LongText(v.Bytes()); break;
    case kObject:
      // Both parts lie back to back in v.bytes, and the second length is what remains after the
      // first. With strucLength 3 and 8 bytes in all, this writes 3, three bytes, 5, five bytes.
      // strucLength must not exceed the size of v.bytes, or the subtraction wraps.
      w.U32(v.strucLength);
      w.Raw(v.bytes.data(), v.strucLength);
      w.U32(static_cast<uint32_t>(v.bytes.size() - v.strucLength));
      w.Raw(v.bytes.data() + v.strucLength, v.bytes.size() - v.strucLength);
      break;
    case kCurrency:
    case kInt64: w.I64(v.number); break;
    default: break;  // callers only build wire tags
  }
}

// With `borrow`, the characters of tags 6 and 11 stay where they are in the body (WireValue::borrowed).
bool ReadValue(ByteReader& r, WireValue& v, bool borrow, std::string& error) {
  // A false return with the error left empty means the bytes ran out; ReadValues then supplies the
  // text with the value's index.
  if (!r.U8(v.tag)) return false;
  bool ok = true;
  switch (v.tag) {
    case kInteger: {
      uint32_t x = 0;
      ok = r.U32(x);
      // The cast through int32_t restores the sign: FF FF FF FF becomes -1, not 4294967295.
      v.number = static_cast<int32_t>(x);
      break;
    }
    case kBoolean:
    case kChar: {
      uint8_t x = 0;
      ok = r.U8(x);
      v.number = x;
      break;
    }
    case kExtended: ok = r.Text(kExtendedSize, v.bytes); break;
    case kShortString: ok = r.ShortText(v.bytes); break;
    case kCharPtr:
    case kString: {
      uint32_t n = 0;
      ok = borrow ? r.U32(n) && r.View(n, v.borrowed) : r.LongText(v.bytes);
      break;
    }
    case kObject: {
      uint32_t strucLength = 0, dataLength = 0;
      // Checks both lengths before anything is allocated. Peek32 succeeds only if 4 bytes follow
      // the struc part, so the subtraction after it cannot wrap. Both parts and the length field
      // between them are then copied at once: lengths 3 and 5 take 12 bytes, and the erase below
      // leaves 8.
      ok = r.U32(strucLength) && strucLength <= r.Left() && r.Peek32(strucLength, dataLength) &&
           dataLength <= r.Left() - strucLength - 4 && r.Text(strucLength + 4 + size_t{dataLength}, v.bytes);
      if (ok) {
        v.strucLength = strucLength;
        v.bytes.erase(strucLength, 4);  // drop the data length field between the two parts
      }
      break;
    }
    case kCurrency:
    case kInt64: ok = r.I64(v.number); break;
    default:
      error = "unsupported value tag " + std::to_string(v.tag);
      return false;
  }
  return ok;
}

bool ReadValues(ByteReader& r, std::vector<WireValue>& out, bool borrow, std::string& error) {
  uint32_t count = 0;
  if (!r.U32(count)) {
    error = "truncated value count";
    return false;
  }
  // Must come before the resize, so that a short frame declaring a huge count cannot cause a large
  // allocation.
  if (count > kMaxValues || count > r.Left() / kSmallestValue) {
    error = ValueCountText(count);
    return false;
  }
  // Clearing first makes every element a fresh WireValue. With resize alone, a reused vector would
  // keep old borrowed views, which Bytes() prefers over newly read bytes.
  out.clear();
  out.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (!ReadValue(r, out[i], borrow, error)) {
      // Keeps a more specific text, such as the one for an unsupported tag.
      if (error.empty()) error = "truncated value " + std::to_string(i);
      return false;
    }
  }
  return true;
}

// Writes 4 + 2 + 2 + 4 + 4 = 16 bytes, which must stay equal to kHeaderSize. The zero after the
// version is the flags field, and ParseHeader refuses any other value there.
void WriteHeader(ByteWriter& w, FrameKind kind, uint32_t callId, uint32_t bodyLength) {
  w.Raw(kind == FrameKind::Request ? kRequestMagic : kReplyMagic, 4);
  w.U16(kFrameVersion);
  w.U16(0);
  w.U32(callId);
  w.U32(bodyLength);
}

// Overwrites the last header field, bytes 12 to 15, so it has to run after the last body byte is
// written. A frame of 21 bytes gets the length 5.
void PatchBodyLength(std::vector<uint8_t>& frame) {
  const uint32_t n = static_cast<uint32_t>(frame.size() - kHeaderSize);
  for (int i = 0; i < 4; ++i) frame[12 + i] = static_cast<uint8_t>(n >> (8 * i));
}

// Run after the last field, so that a body with surplus bytes is refused instead of being accepted
// with its tail ignored.
bool Finished(const ByteReader& r, std::string& error) {
  if (r.Left() == 0) return true;
  error = std::to_string(r.Left()) + " stray bytes after the last field";
  return false;
}

}  // namespace

std::string ValueCountText(uint64_t count) { return "value count " + std::to_string(count) + " exceeds the frame"; }

namespace {
// Shared by the function that builds the text and the one that recognises it, so the two cannot
// drift apart.
constexpr std::string_view kMalformedRequest = "malformed request: ";
}  // namespace

std::string MalformedRequestText(std::string_view why) { return std::string(kMalformedRequest) + std::string(why); }

bool IsMalformedRequestText(std::string_view text) { return text.starts_with(kMalformedRequest); }

bool IsWireTag(uint8_t tag) {
  switch (tag) {
    case kInteger: case kBoolean: case kChar: case kExtended: case kShortString: case kCharPtr: case kObject:
    case kString: case kCurrency: case kInt64: return true;
    default: return false;
  }
}

// Mirrors WriteValue case by case; the leading 1 is the tag byte. A tag 11 text of 3 characters
// takes 1 + 4 + 3 = 8. The encoders reserve their buffer from these sums.
size_t EncodedValueSize(const WireValue& v) {
  switch (v.tag) {
    case kInteger: return 1 + 4;
    case kBoolean:
    case kChar: return 1 + 1;
    case kExtended: return 1 + 10;
    case kShortString: return 1 + 1 + v.Bytes().size();
    case kCharPtr:
    case kString: return 1 + 4 + v.Bytes().size();
    case kObject: return 1 + 4 + 4 + v.bytes.size();
    case kCurrency:
    case kInt64: return 1 + 8;
    default: return 1;
  }
}

// Reads kHeaderSize bytes from `b` without being told a size, so the caller must have that many.
// This is also why the results of the reads are not checked.
bool ParseHeader(const uint8_t* b, FrameKind expected, uint32_t maxBody, FrameHeader& out, std::string& error) {
  ByteReader r(b, kHeaderSize);
  uint8_t magic[4];
  r.Raw(magic, 4);
  const uint8_t* want = expected == FrameKind::Request ? kRequestMagic : kReplyMagic;
  if (std::memcmp(magic, want, 4) != 0) {
    error = "bad frame magic";
    return false;
  }
  uint8_t v[4];
  r.Raw(v, 4);
  const uint16_t version = static_cast<uint16_t>(v[0] | v[1] << 8);
  const uint16_t flags = static_cast<uint16_t>(v[2] | v[3] << 8);
  if (version != kFrameVersion) {
    error = "unsupported frame version " + std::to_string(version);
    return false;
  }
  if (flags != 0) {
    error = "unknown frame flags";
    return false;
  }
  // The fields are stored before the limit check, so the call id is available even when the body
  // is refused as too large. The earlier refusals leave `out` untouched.
  r.U32(out.callId);
  r.U32(out.bodyLength);
  out.kind = expected;
  if (out.bodyLength > maxBody) {
    error = "frame of " + std::to_string(out.bodyLength) + " bytes exceeds the limit of " + std::to_string(maxBody);
    return false;
  }
  return true;
}

std::vector<uint8_t> EncodeRequest(uint32_t callId, const Request& request) {
  std::vector<uint8_t> frame;
  // Header, two texts with a length byte each, and the 4-byte argument count; the values are added
  // below.
  size_t size = kHeaderSize + 1 + request.station.size() + 1 + request.procedure.size() + 4;
  for (const auto& v : request.args) size += EncodedValueSize(v);
  frame.reserve(size);
  ByteWriter w(frame);
  WriteHeader(w, FrameKind::Request, callId, 0);
  w.ShortText(request.station);
  w.ShortText(request.procedure);
  w.U32(static_cast<uint32_t>(request.args.size()));
  for (const auto& v : request.args) WriteValue(w, v);
  PatchBodyLength(frame);
  return frame;
}

// The body starts with a status byte: 0 is followed by the values, 1 by the error text. Values in
// a failed reply are not sent.
std::vector<uint8_t> EncodeReply(uint32_t callId, const Reply& reply) {
  std::vector<uint8_t> frame;
  ByteWriter w(frame);
  WriteHeader(w, FrameKind::Reply, callId, 0);
  if (reply.ok) {
    size_t size = kHeaderSize + 1 + 4;
    for (const auto& v : reply.values) size += EncodedValueSize(v);
    // The header is already in the vector, and reserve takes the total capacity, so the size above
    // includes kHeaderSize.
    frame.reserve(size);
    w.U8(0);
    w.U32(static_cast<uint32_t>(reply.values.size()));
    for (const auto& v : reply.values) WriteValue(w, v);
  } else {
    w.U8(1);
    w.LongText(reply.error);
  }
  PatchBodyLength(frame);
  return frame;
}

// Arguments are decoded without borrowing, so the request does not depend on `body` afterwards. An
// empty station name is accepted here, an empty procedure name is not.
bool DecodeRequestBody(const uint8_t* body, size_t size, Request& out, std::string& error) {
  ByteReader r(body, size);
  if (!r.ShortText(out.station) || !r.ShortText(out.procedure)) {
    error = "truncated request";
    return false;
  }
  if (out.procedure.empty()) {
    error = "empty procedure name";
    return false;
  }
  return ReadValues(r, out.args, false, error) && Finished(r, error);
}

// Does not fill out.frame; a caller that borrows has to keep the body alive itself. An error text
// is copied even with `borrow`. After a false return `out` may be partly filled, with ok already
// true.
bool DecodeReplyBody(const uint8_t* body, size_t size, Reply& out, std::string& error, bool borrow) {
  ByteReader r(body, size);
  uint8_t status = 0;
  if (!r.U8(status)) {
    error = "truncated reply";
    return false;
  }
  if (status == 0) {
    out.ok = true;
    return ReadValues(r, out.values, borrow, error) && Finished(r, error);
  }
  if (status != 1) {
    error = "unknown reply status " + std::to_string(status);
    return false;
  }
  out.ok = false;
  if (!r.LongText(out.error)) {
    error = "truncated error text";
    return false;
  }
  return Finished(r, error);
}

}  // namespace norvane
