// libFuzzer target: the frame decoders must survive any bytes, and whatever they accept must encode back to the
// same bytes.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "netlibs/norvane/frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace norvane;
  std::string error;
  if (size >= kHeaderSize) {
    FrameHeader h;
    ParseHeader(data, FrameKind::Request, kFrameCeiling, h, error);
    ParseHeader(data, FrameKind::Reply, kFrameCeiling, h, error);
  }
  Request request;
  if (DecodeRequestBody(data, size, request, error)) {
    const std::vector<uint8_t> frame = EncodeRequest(0, request);
    if (frame.size() != kHeaderSize + size || !std::equal(frame.begin() + kHeaderSize, frame.end(), data)) std::abort();
  }
  // Copied and decoded in place (texts left in the input), a reply encodes back to the same bytes.
  for (bool borrow : {false, true}) {
    Reply reply;
    if (DecodeReplyBody(data, size, reply, error, borrow)) {
      const std::vector<uint8_t> frame = EncodeReply(0, reply);
      if (frame.size() != kHeaderSize + size || !std::equal(frame.begin() + kHeaderSize, frame.end(), data))
        std::abort();
    }
  }
  return 0;
}
