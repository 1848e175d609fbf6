// The network face of relayhub: a norvane server with "RefCanLoadCollections" and "RPCGetMonReport", and the
// object procedures of objectservice.h.
// Procedures run on the kernel's connection threads; the report service serialises database work.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "norvane.h"
#include "tools/relayhub/objectservice.h"
#include "tools/relayhub/reportservice.h"
#include "tools/relayhub/requestlog.h"

namespace relayhub {

class HubServerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class HubServer {
 public:
  // reports and log must outlive the server. Raises HubServerError when the kernel cannot make a server.
  HubServer(ReportService& reports, RequestLog& log);
  // Stops serving (waiting for running procedures) and frees the kernel's server.
  ~HubServer();
  HubServer(const HubServer&) = delete;
  HubServer& operator=(const HubServer&) = delete;

  // Binds and starts serving; port 0 picks a free port. Raises HubServerError with the kernel's reason.
  void Start(const std::string& host, uint16_t port);
  // The port it listens on (the chosen one when started with 0).
  uint16_t Port() const;
  void Stop();

 private:
  static void CanLoadCollections(void* user, const char* station, const NvArg* args, int32_t count, NvReply* reply);
  static void GetMonReport(void* user, const char* station, const NvArg* args, int32_t count, NvReply* reply);

  ReportService& reports_;
  RequestLog& log_;
  ObjectService objects_;
  NvServer* server_;
};

}  // namespace relayhub
