/*
 * Converts a client's typed arguments into wire values, and wire values into results whose memory
 * comes from the client module's own procedures. ArgsToWire checks the count, tags and object
 * support of the whole array before it converts anything, then holds the running encoded size to
 * the frame limit. CheckResultsDeliverable has to pass before WireToResults runs, because
 * ReadObject calls the read procedure without testing that there is one. On failure the functions
 * return false with a text in error.
 */
#include "netlibs/norvane/value_marshal.h"

#include <cstring>

#include "netlibs/norvane/memory_transport.h"

namespace norvane {
namespace {

std::string Numbered(const char* what, size_t index) { return std::string(what) + " " + std::to_string(index); }

// Holds one reference to a transport and releases it.
class TransportRef {
 public:
  explicit TransportRef(std::string_view bytes) : t_(CreateMemoryTransport(bytes)) {}
  ~TransportRef() { t_->lpVtbl->Release(t_); }
  // A copy would release the single reference a second time.
  TransportRef(const TransportRef&) = delete;
  TransportRef& operator=(const TransportRef&) = delete;
  ITransportStream* Get() const { return t_; }

 private:
  ITransportStream* t_;
};

bool WriteObject(const ModuleProcs& procs, void* object, WireValue& out, size_t index, std::string& error) {
  if (!object) return true;  // a NULL object travels as an empty one
  TransportRef struc(""), data("");
  if (procs.write(object, struc.Get(), data.Get(), "*") != 0) {
    error = Numbered("the module's write procedure failed for argument", index);
    return false;
  }
  const std::string_view s = MemoryTransportBytes(struc.Get());
  const std::string_view d = MemoryTransportBytes(data.Get());
  // strucLength marks where the joined bytes split: "ab" and "xyz" become "abxyz" with length 2.
  // An object that writes nothing ends up as empty bytes, the same as NULL.
  out.strucLength = static_cast<uint32_t>(s.size());
  out.bytes.reserve(s.size() + d.size());
  out.bytes.assign(s);
  out.bytes.append(d);
  return true;
}

// Expects a fresh out, since a NULL text just leaves its bytes empty. Cases that break out of the
// switch share the size error at the end; the others return directly.
bool ArgToWire(const ModuleProcs& procs, const NvVarRec& arg, uint32_t maxBytes, size_t index, WireValue& out,
               std::string& error) {
  out.tag = arg.VType;
  switch (arg.VType) {
    case NV_VK_INTEGER: out.number = arg.VInteger; return true;
    case NV_VK_BOOLEAN: out.number = arg.VBoolean; return true;
    case NV_VK_CHAR: out.number = arg.VChar; return true;
    case NV_VK_CURRENCY:
    case NV_VK_INT64:
    case NV_VK_EXTENDED:
      // These types have no empty form to stand for NULL, unlike the texts and objects below.
      if (!arg.VPointer) {
        error = Numbered("NULL pointer in argument", index);
        return false;
      }
      if (arg.VType == NV_VK_EXTENDED) {
        out.bytes.assign(static_cast<const char*>(arg.VPointer), kExtendedSize);
      } else {
        // memcpy puts no alignment demand on the caller's pointer.
        std::memcpy(&out.number, arg.VPointer, sizeof out.number);
      }
      return true;
    case NV_VK_SHORT_STRING:
      // The first byte is the length, so at most 255 bytes are copied and no size check is needed
      // here; the total is checked in ArgsToWire.
      if (const auto* p = static_cast<const unsigned char*>(arg.VPointer)) out.bytes.assign(p + 1, p + 1 + p[0]);
      return true;
    case NV_VK_CHAR_PTR:
      if (const auto* p = static_cast<const char*>(arg.VPointer)) {
        // Bounds the scan at one past the limit: with maxBytes 10, a longer text yields 11 and is
        // refused without looking for its end. Widening to size_t comes before the addition so
        // that the largest limit doesn't wrap to 0 where size_t is 64 bits.
        const size_t n = ::strnlen(p, size_t{maxBytes} + 1);
        if (n > maxBytes) break;
        out.bytes.assign(p, n);
      }
      return true;
    case NV_VK_STRING:
      if (arg.VString) {
        const intptr_t n = NV_DYN_LENGTH(arg.VString);
        // Must precede the unsigned cast below, which would turn a negative length into a huge one
        // and report the wrong error.
        if (n < 0) {
          error = Numbered("invalid text length in argument", index);
          return false;
        }
        if (static_cast<uintptr_t>(n) > maxBytes) break;
        out.bytes.assign(arg.VString, static_cast<size_t>(n));
      }
      return true;
    case NV_VK_OBJECT: return WriteObject(procs, arg.VPointer, out, index, error);
    default: return false;  // refused by the caller's check
  }
  error = "request larger than the frame limit of " + std::to_string(maxBytes) + " bytes";
  return false;
}

bool NewBlock(const ModuleProcs& procs, size_t size, void*& block, size_t index, std::string& error) {
  block = nullptr;
  if (procs.realloc(&block, static_cast<int32_t>(size)) != 0 || !block) {
    // A procedure may report failure and still have set the block, so it is given back by sizing
    // it to 0. After a false return the caller has nothing to release.
    if (block) procs.realloc(&block, 0);
    block = nullptr;
    error = Numbered("the module could not allocate result", index);
    return false;
  }
  return true;
}

bool ReadObject(const ModuleProcs& procs, const WireValue& v, NvVarRec& rec, size_t index, std::string& error) {
  if (v.bytes.empty()) return true;  // an empty object stands for NULL
  TransportRef struc(v.Struc()), data(v.Data());
  void* object = nullptr;
  if (procs.read(nullptr, struc.Get(), data.Get(), &object) != 0) {
    error = Numbered("the module's read procedure failed for result", index);
    return false;
  }
  rec.VPointer = object;
  return true;
}

bool WireToResult(const ModuleProcs& procs, const WireValue& v, NvVarRec& rec, size_t index, std::string& error) {
  std::memset(&rec, 0, sizeof rec);  // the whole word and the padding
  switch (v.tag) {
    case NV_VK_INTEGER: rec.VInteger = static_cast<int32_t>(v.number); break;
    case NV_VK_BOOLEAN:
    // Storing a character through VBoolean relies on both members occupying the same byte of the
    // value word.
    case NV_VK_CHAR: rec.VBoolean = static_cast<uint8_t>(v.number); break;
    case NV_VK_EXTENDED:
    case NV_VK_CURRENCY:
    case NV_VK_INT64: {
      const bool ext = v.tag == NV_VK_EXTENDED;
      void* block;
      if (!NewBlock(procs, ext ? kExtendedSize : sizeof(int64_t), block, index, error)) return false;
      if (ext) {
        // Expects bytes to hold the full kExtendedSize; the other two types travel in number
        // instead.
        std::memcpy(block, v.bytes.data(), kExtendedSize);
      } else {
        std::memcpy(block, &v.number, sizeof(int64_t));
      }
      rec.VPointer = block;
      break;
    }
    case NV_VK_SHORT_STRING: {
      void* block;
      if (!NewBlock(procs, 1 + v.bytes.size(), block, index, error)) return false;
      auto* p = static_cast<unsigned char*>(block);
      // The length must fit in one byte. "abc" takes a block of 4: the byte 3, then the
      // characters.
      p[0] = static_cast<unsigned char>(v.bytes.size());
      std::memcpy(p + 1, v.bytes.data(), v.bytes.size());
      rec.VPointer = block;
      break;
    }
    case NV_VK_CHAR_PTR: {
      const std::string_view chars = v.Bytes();
      void* block;
      // The extra byte holds the terminator, so an empty text becomes a block with just '\0' and
      // not a NULL pointer.
      if (!NewBlock(procs, chars.size() + 1, block, index, error)) return false;
      std::memcpy(block, chars.data(), chars.size());
      static_cast<char*>(block)[chars.size()] = '\0';
      rec.VPointer = block;
      break;
    }
    case NV_VK_STRING: {
      const std::string_view chars = v.Bytes();
      // An empty text stays a NULL VString with no allocation, mirroring ArgToWire, which sends
      // NULL as empty.
      if (!chars.empty()) {
        char* text = nullptr;
        if (procs.setStringLength(&text, static_cast<int32_t>(chars.size())) != 0 || !text) {
          if (text) procs.setStringLength(&text, 0);
          error = Numbered("the module could not make the text of result", index);
          return false;
        }
        std::memcpy(text, chars.data(), chars.size());
        rec.VString = text;
      }
      break;
    }
    case NV_VK_OBJECT:
      if (!ReadObject(procs, v, rec, index, error)) return false;
      break;
    default:
      error = Numbered("unsupported type tag in result", index);
      return false;
  }
  rec.VType = v.tag;
  return true;
}

}  // namespace

bool ArgsToWire(const ModuleProcs& procs, const NvVarRec* args, int32_t count, uint32_t maxBytes,
                std::vector<WireValue>& out, std::string& error) {
  // A server refuses such a frame: refuse it here, with the server's text, before anything is converted or sent.
  if (static_cast<uint32_t>(count) > kMaxValues) {
    error = MalformedRequestText(ValueCountText(static_cast<uint32_t>(count)));
    return false;
  }
  // A separate first pass, so a bad later argument is found before the module's write procedure
  // runs for an earlier one. A NULL object passes even without that procedure.
  for (int32_t i = 0; i < count; ++i) {
    if (!IsWireTag(args[i].VType)) {
      error = "argument " + std::to_string(i) + " has the unsupported type tag " + std::to_string(args[i].VType);
      return false;
    }
    if (args[i].VType == NV_VK_OBJECT && args[i].VPointer && !procs.write) {
      error = kObjectsNeedProcs;
      return false;
    }
  }
  // Clearing first makes resize build every element anew; resize alone would keep old bytes that
  // ArgToWire doesn't reset.
  out.clear();
  out.resize(static_cast<size_t>(count));
  size_t total = 0;
  for (int32_t i = 0; i < count; ++i) {
    const size_t index = static_cast<size_t>(i);
    if (!ArgToWire(procs, args[i], maxBytes, index, out[index], error)) return false;
    total += EncodedValueSize(out[index]);
    // ArgToWire limits single texts, this limits the sum. With a limit of 100, two texts of 60
    // pass alone, but the second takes the total over. On failure out stays partly filled.
    if (total > maxBytes) {
      error = "request larger than the frame limit of " + std::to_string(maxBytes) + " bytes";
      return false;
    }
  }
  return true;
}

bool CheckResultsDeliverable(const ModuleProcs& procs, const std::vector<WireValue>& values, std::string& error) {
  if (procs.read) return true;
  for (const auto& v : values) {
    // Empty objects are let through because they become NULL without a read.
    if (v.tag == NV_VK_OBJECT && !v.bytes.empty()) {
      error = kObjectsNeedProcs;
      return false;
    }
  }
  return true;
}

bool WireToResults(const ModuleProcs& procs, const std::vector<WireValue>& values, NvVarRec** results,
                   std::string& error) {
  const int32_t count = static_cast<int32_t>(values.size());
  // The old elements are dropped before the array is sized again. With no values the second sizing
  // is skipped, and a NULL *results is then fine.
  if (procs.setArrayLength(results, 0) != 0 || (count > 0 && procs.setArrayLength(results, count) != 0) ||
      (count > 0 && !*results)) {
    error = "the module could not size the result array";
    return false;
  }
  for (size_t i = 0; i < values.size(); ++i) {
    NvVarRec rec;
    // On failure, elements before i stay in *results for the caller to release; the failed one is
    // not stored.
    if (!WireToResult(procs, values[i], rec, i, error)) return false;
    (*results)[i] = rec;
  }
  return true;
}

}  // namespace norvane
