/*
 * Connects the kernel's C callbacks to the report service and the object procedures. Each callback
 * gets the server through its user pointer, turns the raw arguments into CallValue items, runs the
 * request and writes one log line with the outcome. An exception raised while a request runs is
 * caught in the callback and becomes a failed reply. Construction registers the procedures, and
 * Start then binds, publishes the address and begins serving, in that order.
 */
#include "tools/relayhub/hubserver.h"

#include <vector>

#include "tools/relayhub/reportkinds.h"
#include "tools/relayhub/versioncheck.h"

namespace relayhub {
namespace {

// The call's values into `values`, whose elements and texts keep their capacity from call to call.
void ToCallValues(const NvArg* args, int32_t count, std::vector<CallValue>& values) {
  // A negative count is treated as no arguments, since the cast would otherwise turn it into a
  // huge size.
  values.resize(count > 0 ? static_cast<size_t>(count) : 0);
  for (size_t i = 0; i < values.size(); ++i) {
    const NvArg& a = args[i];
    CallValue& v = values[i];
    v.tag = a.tag;
    v.integer = 0;
    // The element may hold an earlier call's text, and clear() drops it without giving up the
    // buffer.
    v.text.clear();
    switch (a.tag) {
      case NV_VK_INTEGER:
      case NV_VK_INT64:
        v.type = CallValue::Type::Integer;
        v.integer = a.number;
        break;
      case NV_VK_SHORT_STRING:
      case NV_VK_CHAR_PTR:
      case NV_VK_STRING:
        v.type = CallValue::Type::Text;
        // A null or empty text stays an empty Text value, so it still differs from an argument of
        // another type.
        if (a.text && a.textLength > 0) v.text.assign(a.text, static_cast<size_t>(a.textLength));
        break;
      // The tag was copied above, so an argument of an unlisted type can still be told by it.
      default: v.type = CallValue::Type::Other;
    }
  }
}

std::vector<CallValue> ToCallValues(const NvArg* args, int32_t count) {
  std::vector<CallValue> values;
  ToCallValues(args, count, values);
  return values;
}

// What a server thread keeps from one report request to the next, so that a request allocates nothing that the
// last one had.
struct RequestScratch {
  std::vector<CallValue> values;
  ReportResult result;
  std::string request, outcome;
};
// One per thread, so requests running at the same time on different threads need no lock for these
// buffers.
thread_local RequestScratch tScratch;

std::string CountText(size_t count) { return std::to_string(count) + (count == 1 ? " argument" : " arguments"); }

// What a report request asked for, for the log: the kind's name when it has one.
void DescribeReportRequest(const std::vector<CallValue>& values, std::string& text) {
  // For example, a first argument of integer 999 without a known name, followed by one more, gives
  // "RPCGetMonReport kind 999, 2 arguments".
  text = "RPCGetMonReport";
  if (!values.empty() && values[0].type == CallValue::Type::Integer) {
    if (const char* name = ReportKindName(values[0].integer)) {
      text += ' ';
      text += name;
    } else {
      text += " kind " + std::to_string(values[0].integer);
    }
  }
  text += ", ";
  text += CountText(values.size());
}

// The caller and the log get the same reason. A null station is logged as an empty text.
void Fail(NvReply* reply, RequestLog& log, const char* station, const std::string& request, const std::string& why) {
  NvReplyFail(reply, why.c_str());
  log.Write(station ? station : "", request, "failed: " + why);
}

}  // namespace

HubServer::HubServer(ReportService& reports, RequestLog& log)
    : reports_(reports), log_(log), objects_(log), server_(NvServerCreate()) {
  if (!server_) throw HubServerError(std::string("cannot create the RPC server: ") + NvGetLastError());
  if (!NvServerRegister(server_, "RefCanLoadCollections", CanLoadCollections, this) ||
      !NvServerRegister(server_, "RPCGetMonReport", GetMonReport, this) || !objects_.Register(server_)) {
    // The reason is copied before NvServerDestroy, as a further kernel call may replace the last
    // error. The server is freed by hand because the destructor does not run for an object whose
    // constructor throws.
    std::string why = NvGetLastError();
    NvServerDestroy(server_);
    throw HubServerError("cannot register the procedures: " + why);
  }
}

// This body runs before the members are destroyed, so objects_ still exists while procedures that
// use it are finishing.
HubServer::~HubServer() { NvServerDestroy(server_); }

void HubServer::Start(const std::string& host, uint16_t port) {
  if (!NvServerListen(server_, host.c_str(), port))
    throw HubServerError("cannot listen on " + host + ":" + std::to_string(port) + ": " + NvGetLastError());
  // The address is set after listening, when a port requested as 0 has become a real one, and
  // before serving, because request threads read it without a lock.
  objects_.SetAddress(host, Port());
  if (!NvServerStart(server_)) throw HubServerError(std::string("cannot start serving: ") + NvGetLastError());
}

uint16_t HubServer::Port() const { return NvServerPort(server_); }

void HubServer::Stop() { NvServerStop(server_); }

void HubServer::CanLoadCollections(void* user, const char* station, const NvArg* args, int32_t count,
                                   NvReply* reply) {
  auto* self = static_cast<HubServer*>(user);
  std::vector<CallValue> values = ToCallValues(args, count);
  std::string request = "RefCanLoadCollections, " + CountText(values.size());
  try {
    // Refusal is signalled by an exception; a normal return leaves the reply without values, which
    // is the accepting answer.
    CheckCanLoadCollections(values);
    self->log_.Write(station ? station : "", request, "accepted");
  } catch (const std::exception& e) {
    Fail(reply, self->log_, station, request, e.what());
  }
}

void HubServer::GetMonReport(void* user, const char* station, const NvArg* args, int32_t count, NvReply* reply) {
  auto* self = static_cast<HubServer*>(user);
  RequestScratch& scratch = tScratch;
  ToCallValues(args, count, scratch.values);
  DescribeReportRequest(scratch.values, scratch.request);
  try {
    ReportResult& result = scratch.result;
    // The result still holds the thread's previous text and code at this point, so Run has to
    // replace both.
    self->reports_.Run(scratch.values, result);
    // The text goes first and the code, if there is one, second; clients receive the values in
    // this order.
    if (!NvReplyAddString(reply, result.text.data(), static_cast<int32_t>(result.text.size())) ||
        (result.code && !NvReplyAddInteger(reply, *result.code))) {
      Fail(reply, self->log_, station, scratch.request, std::string("cannot build the reply: ") + NvGetLastError());
      return;
    }
    std::string& outcome = scratch.outcome;
    outcome = "ok, ";
    outcome += std::to_string(result.text.size());
    outcome += " bytes";
    if (result.code) {
      outcome += ", code ";
      outcome += std::to_string(*result.code);
    }
    self->log_.Write(station ? station : "", scratch.request, outcome);
  } catch (const std::exception& e) {
    Fail(reply, self->log_, station, scratch.request, e.what());
  }
}

}  // namespace relayhub
