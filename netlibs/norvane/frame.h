// Encoding and decoding of request and reply frames (layout in FORMAT.md). Pure functions over byte buffers; the
// decoders check every length against the bytes actually present before allocating.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace norvane {

inline constexpr uint32_t kFrameCeiling = 16u << 20;  // largest body, bytes
inline constexpr uint32_t kFrameFloor = 64;           // smallest limit a setting may choose
inline constexpr size_t kHeaderSize = 16;
inline constexpr uint16_t kFrameVersion = 1;

enum class FrameKind { Request, Reply };

struct FrameHeader {
  FrameKind kind = FrameKind::Request;
  uint32_t callId = 0;
  uint32_t bodyLength = 0;
};

inline constexpr uint32_t kMaxValues = 1u << 20;  // values in one frame

// Why a body is refused that declares `count` values: more than kMaxValues, or more than its bytes can hold.
std::string ValueCountText(uint64_t count);
// The error reply of a server to a request it cannot take, and what a client answers when it refuses to send one.
std::string MalformedRequestText(std::string_view why);
// Whether an error text is such a refusal. A server ends the connection after one (the framing may be out of step).
bool IsMalformedRequestText(std::string_view text);
inline constexpr size_t kExtendedSize = 10;

// One value as it travels, kept small because a frame may hold many. `number` holds the integer-like payloads
// (tags 0, 1, 2, 12, 16); `bytes` the 10 bytes of tag 3, the characters of tags 4, 6 and 11, and for an object
// (tag 7) its struc part (the first `strucLength` bytes) followed by its data part. A reply decoded in place leaves
// the characters of tags 6 and 11 in the received frame instead (`borrowed`); Bytes() reads either.
struct WireValue {
  uint8_t tag = 0;
  uint32_t strucLength = 0;
  int64_t number = 0;
  std::string bytes;
  std::string_view borrowed;

  std::string_view Bytes() const { return borrowed.data() ? borrowed : std::string_view(bytes); }
  std::string_view Struc() const { return std::string_view(bytes).substr(0, strucLength); }
  std::string_view Data() const { return std::string_view(bytes).substr(strucLength); }
};

struct Request {
  std::string station;
  std::string procedure;
  std::vector<WireValue> args;
};

struct Reply {
  bool ok = true;
  std::vector<WireValue> values;
  std::string error;
  // The received frame, kept with a reply decoded in place: its values' borrowed characters lie in it.
  std::vector<uint8_t> frame;
};

bool IsWireTag(uint8_t tag);
// Bytes the value takes in a body.
size_t EncodedValueSize(const WireValue& value);

// Header: checks magic against `expected`, version, flags and bodyLength <= maxBody.
bool ParseHeader(const uint8_t* bytes, FrameKind expected, uint32_t maxBody, FrameHeader& out, std::string& error);

// Whole frames (header and body). Texts longer than their field allows must be refused by the caller first.
std::vector<uint8_t> EncodeRequest(uint32_t callId, const Request& request);
std::vector<uint8_t> EncodeReply(uint32_t callId, const Reply& reply);

bool DecodeRequestBody(const uint8_t* body, size_t size, Request& out, std::string& error);
// With `borrow`, texts (tags 6 and 11) are not copied: their values refer to `body`, which must outlive them.
bool DecodeReplyBody(const uint8_t* body, size_t size, Reply& out, std::string& error, bool borrow = false);

}  // namespace norvane
