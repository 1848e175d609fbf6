// The Windows DLL measured under Wine (or Windows), each pair in the same run, alternating so that both halves meet
// the same machine:
//   - GetReport through the loaded Orbelin.dll against the kernel's server half on loopback, next to a raw Winsock
//     request and reply of the same sizes between two threads: median latency and processor time per round trip
//     (the whole process, the server's threads included), and their ratios;
//   - DrawHallPlan from payload to both files (a 1920x1080 plan with 200 labels of every kind) against the bare WIC
//     JPEG encode of the same picture to a file: medians and their ratio.
// Debian packages no MinGW build of Google Benchmark, so this program times by itself: QueryPerformanceCounter for
// wall time, GetProcessTimes for processor time.
//     windows_bench [ROUNDS]        (default 2000 round trips, 30 pictures)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/hallplan_sample.h"
#include "include/orbelin.h"
#include "monitor/hallplan.h"
#include "monitor/hallplanpayload.h"
#include "norvane.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/jpeg.h"
#include "rpc/varrec.h"

// After our headers: windows.h names some of theirs as macros.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

namespace {

constexpr const char* kStation = "Bar2";
constexpr const char* kProc = "RPCGetMonReport";
const std::string kReportText(200, 'r');

// The frames of one report as the kernel's wire format lays them out: the request carries the kind and one
// integer argument, the reply one text.
constexpr size_t kHeader = 16;
size_t RequestBytes() { return kHeader + 1 + std::strlen(kStation) + 1 + std::strlen(kProc) + 4 + 2 * (1 + 4); }
size_t ReplyBytes() { return kHeader + 1 + 4 + 1 + 4 + kReportText.size(); }

double Now() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / frequency;
}

// User and kernel time of the whole process, in seconds.
double ProcessCpu() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  const auto seconds = [](const FILETIME& f) { return (uint64_t{f.dwHighDateTime} << 32 | f.dwLowDateTime) * 1e-7; };
  return seconds(kernel) + seconds(user);
}

struct Figures {
  double median = 0, cpu = 0;  // seconds per operation
};

// `rounds` runs of `op` in batches of `batch`: the median of the batches' time per operation, and the process's
// processor time per operation over all of them.
// `prepare`, when given, runs before each batch outside its wall time (not outside the processor time).
Figures Measure(const std::function<void()>& op, int rounds, int batch, const std::function<void()>& prepare = {}) {
  std::vector<double> perOp;
  const double cpuStart = ProcessCpu();
  for (int done = 0; done < rounds; done += batch) {
    if (prepare) prepare();
    const double start = Now();
    for (int i = 0; i < batch; ++i) op();
    perOp.push_back((Now() - start) / batch);
  }
  const double cpu = (ProcessCpu() - cpuStart) / rounds;
  std::sort(perOp.begin(), perOp.end());
  return {perOp[perOp.size() / 2], cpu};
}

// ---- GetReport against a raw Winsock round trip ---------------------------------------------------------------

bool ReadExactly(SOCKET s, char* buffer, size_t n) {
  while (n > 0) {
    const int got = recv(s, buffer, static_cast<int>(n), 0);
    if (got <= 0) return false;
    buffer += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

bool WriteAll(SOCKET s, const char* data, size_t n) {
  while (n > 0) {
    const int sent = send(s, data, static_cast<int>(n), 0);
    if (sent <= 0) return false;
    data += sent;
    n -= static_cast<size_t>(sent);
  }
  return true;
}

// A loopback connection and a thread on its far end that answers each request with a reply of the report's size.
class RawPair {
 public:
  RawPair() {
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof a;
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    client_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    connect(client_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    server_ = accept(listener, nullptr, nullptr);
    closesocket(listener);
    const BOOL one = TRUE;
    for (SOCKET s : {client_, server_})
      setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    echo_ = std::thread([this] {
      std::string request(RequestBytes(), '\0'), reply(ReplyBytes(), 'x');
      while (ReadExactly(server_, request.data(), request.size()) && WriteAll(server_, reply.data(), reply.size())) {
      }
    });
  }
  ~RawPair() {
    shutdown(client_, SD_BOTH);
    closesocket(client_);
    echo_.join();
    closesocket(server_);
  }
  void RoundTrip() {
    static const std::string request(RequestBytes(), 'q');
    std::string reply(ReplyBytes(), '\0');
    if (!WriteAll(client_, request.data(), request.size()) || !ReadExactly(client_, reply.data(), reply.size()))
      std::abort();
  }

 private:
  SOCKET client_ = INVALID_SOCKET, server_ = INVALID_SOCKET;
  std::thread echo_;
};

void Report(void*, const char*, const NvArg*, int32_t, NvReply* reply) {
  NvReplyAddString(reply, kReportText.data(), static_cast<int32_t>(kReportText.size()));
}
void ConnectionCheck(void*, const char*, const NvArg*, int32_t, NvReply* reply) { NvReplyAddBoolean(reply, 1); }

struct Library {
  HMODULE module = nullptr;
  void(ORB_CALL* getReport)(const char*, uint8_t, const OrbVarRec*, char**, int32_t*) = nullptr;
  void(ORB_CALL* closeMonitor)(void) = nullptr;
  OrbVarRec*(ORB_CALL* newArgs)(size_t) = nullptr;
  int32_t(ORB_CALL* setInteger)(OrbVarRec*, size_t, int32_t) = nullptr;
  void(ORB_CALL* releaseText)(char*) = nullptr;

  template <typename F>
  void Find(F& f, const char* name) {
    FARPROC p = GetProcAddress(module, name);
    if (!p) std::abort();
    std::memcpy(&f, &p, sizeof f);
  }
  Library() {
    module = LoadLibraryA("Orbelin.dll");
    if (!module) std::abort();
    Find(getReport, "GetReport");
    Find(closeMonitor, "CloseMonitor");
    Find(newArgs, "OrbNewArgs");
    Find(setInteger, "OrbSetInteger");
    Find(releaseText, "OrbReleaseText");
  }
};

void CompareRoundTrips(int rounds) {
  NvServer* server = NvServerCreate();
  NvServerRegister(server, "RefCanLoadCollections", ConnectionCheck, nullptr);
  NvServerRegister(server, kProc, Report, nullptr);
  if (!NvServerListen(server, "127.0.0.1", 0) || !NvServerStart(server)) std::abort();
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  const std::string config = std::string(folder) + "orbelin_windows_bench.ini";
  std::ofstream(config) << "[Config]\nStation=" << kStation << "\n[Norvane]\nRELAYHUB=127.0.0.1:" << NvServerPort(server)
                        << "\n";

  Library lib;
  OrbVarRec* args = lib.newArgs(1);
  lib.setInteger(args, 0, 1);
  auto report = [&] {
    char* text = nullptr;
    int32_t code = -1;
    lib.getReport(config.c_str(), ORB_RK_ORDERS, args, &text, &code);
    if (code != 0) std::abort();
    lib.releaseText(text);
  };
  report();  // connects the context and starts the worker
  RawPair raw;
  raw.RoundTrip();

  const int batch = 50;
  Figures r{}, g{};
  for (int half = 0; half < 2; ++half) {  // alternating halves, summed
    const Figures rr = Measure([&] { raw.RoundTrip(); }, rounds / 2, batch);
    const Figures gg = Measure(report, rounds / 2, batch);
    r.median += rr.median / 2, r.cpu += rr.cpu / 2, g.median += gg.median / 2, g.cpu += gg.cpu / 2;
  }
  std::printf("raw Winsock round trip   %8.1f us latency   %8.1f us processor time per call\n", r.median * 1e6,
              r.cpu * 1e6);
  std::printf("GetReport round trip     %8.1f us latency   %8.1f us processor time per call\n", g.median * 1e6,
              g.cpu * 1e6);
  std::printf("GetReport / raw          %8.2fx latency      %8.2fx processor time\n", g.median / r.median,
              g.cpu / r.cpu);
  lib.closeMonitor();
  NvServerStop(server);
  NvServerDestroy(server);
  DeleteFileA(config.c_str());
}

// ---- DrawHallPlan against a bare WIC encode --------------------------------------------------------------------

void CompareDrawing(int pictures, const std::string& folder) {
  const bench::HallPlanSample sample = bench::MakeHallPlanSample();
  const std::string& bmp = sample.bmp;
  const std::string payload = monitor::FrameHallPlanPayload(sample.items, bmp);

  monitor::TMonParam context;
  context.ConfigFile = "C:\\orbelin\\plan.ini";
  context.Args.SetLength(4);
  context.Args[0] = rpc::MakeInteger(14);
  context.Args[1] = rpc::MakeInteger(1);
  context.Args[2] = rpc::MakeInteger(1);
  context.Args[3] = rpc::MakeText(folder);
  // DrawHallPlan takes the payload's text and draws in it: each request's payload is a text of its own, as the
  // kernel hands it over, made before the drawing is timed.
  auto receive = [&] { context.ResultText = rtl::AnsiString(payload); };
  auto draw = [&] {
    if (monitor::DrawHallPlan(context).IsEmpty()) std::abort();
  };
  rtl::TViewStream stream(bmp);
  gfx::TBitmap picture;
  picture.LoadFromStream(stream);
  gfx::TJPEGImage jpeg;
  jpeg.SetCompressionQuality(60);
  const rtl::AnsiString bare(folder + "bare.jpg");
  auto encode = [&] {
    jpeg.Assign(picture);
    jpeg.SaveToFile(bare);
  };
  receive();
  draw();  // fonts made by the first run, as in a long-lived library
  encode();
  Figures d{}, e{};
  for (int half = 0; half < 2; ++half) {
    const Figures dd = Measure(draw, pictures / 2, 1, receive);
    const Figures ee = Measure(encode, pictures / 2, 1);
    d.median += dd.median / 2, e.median += ee.median / 2;
  }
  std::printf("bare WIC JPEG encode     %8.2f ms (quality 60, %dx%d, to a file)\n", e.median * 1e3, bench::kPlanWidth,
              bench::kPlanHeight);
  std::printf("DrawHallPlan             %8.2f ms (payload to the BMP and the JPEG file, 200 labels)\n",
              d.median * 1e3);
  std::printf("DrawHallPlan / bare      %8.2fx\n", d.median / e.median);
  for (const char* name : {"plan1.bmp", "plan1.jpg", "bare.jpg"}) DeleteFileA((folder + name).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(100, std::atoi(argv[1])) : 2000;
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  CompareRoundTrips(rounds);
  CompareDrawing(std::max(10, rounds / 60), std::string(temp) + "orbelin_bench_");
  return 0;
}
