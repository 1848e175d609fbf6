// The server half's C entry points and the reply builder. No exception leaves them.
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "netlibs/norvane/last_error.h"
#include "norvane.h"
#include "netlibs/norvane/rpc_server.h"

// The handle the C functions pass around. It holds the RpcServer by value, so deleting the handle
// runs its destructor, which stops the server and joins its threads.
struct NvServer {
  norvane::RpcServer impl;
};

namespace {

using norvane::WireValue;

// Fills in only the tag and the number. It does no range check, so callers narrow the number to
// fit the tag first.
WireValue Number(uint8_t tag, int64_t number) {
  WireValue v;
  v.tag = tag;
  v.number = number;
  return v;
}

// A null reply is an error, but a full one is not: Add returns true even when it drops the value,
// and the overflow shows up only when Dispatch replaces the whole reply with an error.
int32_t AddValue(NvReply* reply, WireValue value) {
  return norvane::GuardedCall([&](std::string& error) {
    if (!reply) {
      error = "no reply";
      return false;
    }
    return reply->Add(std::move(value));
  });
}

// Texts and blobs: a NULL pointer is only allowed with length 0; a short text holds at most 255 characters.
int32_t AddText(NvReply* reply, uint8_t tag, const char* text, int32_t length) {
  // Checked before the cast to size_t below, which would turn a length of -1 into a huge count.
  if (length < 0 || (length > 0 && !text) || (tag == NV_VK_SHORT_STRING && length > 255)) {
    norvane::SetLastError("invalid text for a result value");
    return 0;
  }
  WireValue v;
  v.tag = tag;
  // This copy runs before AddValue enters GuardedCall, so running out of memory has to be caught
  // here.
  try {
    // Copies exactly length bytes, zero bytes included, so the caller may reuse its buffer
    // afterwards. The empty literal stands in for a null pointer, which can only come with length
    // 0 here.
    v.bytes.assign(text ? text : "", static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    norvane::SetLastError("out of memory");
    return 0;
  }
  return AddValue(reply, std::move(v));
}

}  // namespace

extern "C" {

NORVANE_API int32_t NvReplyAddInteger(NvReply* reply, int32_t value) {
  return AddValue(reply, Number(NV_VK_INTEGER, value));
}
NORVANE_API int32_t NvReplyAddBoolean(NvReply* reply, int32_t value) {
  // Folds every nonzero value to 1, so -1 and 256 are both sent as 1.
  return AddValue(reply, Number(NV_VK_BOOLEAN, value != 0 ? 1 : 0));
}
NORVANE_API int32_t NvReplyAddChar(NvReply* reply, uint8_t value) { return AddValue(reply, Number(NV_VK_CHAR, value)); }
NORVANE_API int32_t NvReplyAddString(NvReply* reply, const char* text, int32_t length) {
  return AddText(reply, NV_VK_STRING, text, length);
}
NORVANE_API int32_t NvReplyAddCharPtr(NvReply* reply, const char* text, int32_t length) {
  return AddText(reply, NV_VK_CHAR_PTR, text, length);
}
NORVANE_API int32_t NvReplyAddShortString(NvReply* reply, const char* text, int32_t length) {
  return AddText(reply, NV_VK_SHORT_STRING, text, length);
}
NORVANE_API int32_t NvReplyAddInt64(NvReply* reply, int64_t value) { return AddValue(reply, Number(NV_VK_INT64, value)); }
NORVANE_API int32_t NvReplyAddCurrency(NvReply* reply, int64_t tenThousandths) {
  return AddValue(reply, Number(NV_VK_CURRENCY, tenThousandths));
}
// The array bound is not enforced by the language: the caller must supply at least kExtendedSize
// readable bytes.
NORVANE_API int32_t NvReplyAddExtended(NvReply* reply, const uint8_t bytes[10]) {
  if (!bytes) {
    norvane::SetLastError("no bytes for an extended result value");
    return 0;
  }
  WireValue v;
  v.tag = NV_VK_EXTENDED;
  v.bytes.assign(reinterpret_cast<const char*>(bytes), norvane::kExtendedSize);
  return AddValue(reply, std::move(v));
}
NORVANE_API int32_t NvReplyAddObject(NvReply* reply, const void* struc, int32_t strucLength, const void* data,
                                     int32_t dataLength) {
  if (strucLength < 0 || dataLength < 0 || (strucLength > 0 && !struc) || (dataLength > 0 && !data)) {
    norvane::SetLastError("invalid parts for an object result value");
    return 0;
  }
  return norvane::GuardedCall([&](std::string& error) {
    if (!reply) {
      error = "no reply";
      return false;
    }
    WireValue v;
    v.tag = NV_VK_OBJECT;
    // Marks where the structure ends and the data begins in the one buffer. With parts of 8 and 20
    // bytes, bytes holds 28, and ToArg finds the data at offset 8 with length 28 - 8 = 20.
    v.strucLength = static_cast<uint32_t>(strucLength);
    // Each length is widened before the addition, so two large int32_t lengths cannot overflow a
    // signed sum.
    v.bytes.reserve(static_cast<size_t>(strucLength) + static_cast<size_t>(dataLength));
    v.bytes.append(static_cast<const char*>(struc ? struc : ""), static_cast<size_t>(strucLength));
    v.bytes.append(static_cast<const char*>(data ? data : ""), static_cast<size_t>(dataLength));
    return reply->Add(std::move(v));
  });
}
// Lets a procedure send back an argument in the form it received it. The tag picks the adder, and
// a null reply is left for that adder to report.
NORVANE_API int32_t NvReplyAddArg(NvReply* reply, const NvArg* arg) {
  if (!arg) {
    norvane::SetLastError("no argument to add");
    return 0;
  }
  switch (arg->tag) {
    // Keeps the low 32 bits, so 4294967297 is sent as 1.
    case NV_VK_INTEGER: return AddValue(reply, Number(NV_VK_INTEGER, static_cast<int32_t>(arg->number)));
    case NV_VK_BOOLEAN:
    case NV_VK_CHAR: return AddValue(reply, Number(static_cast<uint8_t>(arg->tag), arg->number & 0xFF));
    case NV_VK_CURRENCY:
    case NV_VK_INT64: return AddValue(reply, Number(static_cast<uint8_t>(arg->tag), arg->number));
    case NV_VK_EXTENDED: return NvReplyAddExtended(reply, arg->extended);
    case NV_VK_SHORT_STRING:
    case NV_VK_CHAR_PTR:
    case NV_VK_STRING: return AddText(reply, static_cast<uint8_t>(arg->tag), arg->text, arg->textLength);
    case NV_VK_OBJECT: return NvReplyAddObject(reply, arg->struc, arg->strucLength, arg->data, arg->dataLength);
    default: norvane::SetLastError("unsupported type tag " + std::to_string(arg->tag)); return 0;
  }
}
NORVANE_API void NvReplyFail(NvReply* reply, const char* text) {
  norvane::GuardedCall([&](std::string&) {
    // A null or empty text gets a general message, so the caller still learns that the procedure
    // failed. Fail discards the values added so far, later adds are dropped, and a second Fail
    // replaces the text.
    if (reply) reply->Fail(text && *text ? text : "the procedure failed");
    return true;
  });
}

NORVANE_API NvServer* NvServerCreate(void) {
  NvServer* server = nullptr;
  norvane::GuardedCall([&](std::string&) {
    // If the allocation throws, the assignment never happens and the function returns null.
    server = new NvServer;
    return true;
  });
  return server;
}

NORVANE_API int32_t NvServerRegister(NvServer* server, const char* procName, NvServerProc proc, void* user) {
  return norvane::GuardedCall([&](std::string& error) {
    // The null test must come before the dereference and strlen.
    if (!server || !procName || !*procName || std::strlen(procName) > 255 || !proc) {
      error = "a procedure needs a server, a name of 1 to 255 characters and a function";
      return false;
    }
    // Replaces a procedure whose name differs only in the case of a-z. Dispatch copies the entry
    // under the lock and calls it afterwards, so a replaced function and its user pointer may
    // still be in use by a running call.
    server->impl.Register(procName, proc, user);
    return true;
  });
}

NORVANE_API int32_t NvServerSetMaxFrameBytes(NvServer* server, uint32_t bytes) {
  return norvane::GuardedCall([&](std::string& error) {
    if (!server) {
      error = "no server";
      return false;
    }
    // A value below kFrameFloor is refused, while one above kFrameCeiling is lowered to it without
    // an error.
    return server->impl.SetMaxFrameBytes(bytes, error);
  });
}

NORVANE_API int32_t NvServerListen(NvServer* server, const char* host, uint16_t port) {
  return norvane::GuardedCall([&](std::string& error) {
    if (!server) {
      error = "no server";
      return false;
    }
    return server->impl.Listen(host ? host : "", port, error);
  });
}

// Gives 0 before a successful Listen and again after Stop.
NORVANE_API uint16_t NvServerPort(const NvServer* server) { return server ? server->impl.Port() : 0; }

NORVANE_API int32_t NvServerStart(NvServer* server) {
  return norvane::GuardedCall([&](std::string& error) {
    if (!server) {
      error = "no server";
      return false;
    }
    // Needs a successful Listen first, and a new one after each Stop, because Stop closes the
    // listener.
    return server->impl.Start(error);
  });
}

// Waits for the accept thread and the connection threads to end. A procedure must not call it,
// because it runs on one of the threads being joined.
NORVANE_API void NvServerStop(NvServer* server) {
  norvane::GuardedCall([&](std::string&) {
    if (server) server->impl.Stop();
    return true;
  });
}

// A running server is stopped first by the destructor, and a null handle does nothing.
NORVANE_API void NvServerDestroy(NvServer* server) {
  norvane::GuardedCall([&](std::string&) {
    delete server;
    return true;
  });
}

}  // extern "C"
