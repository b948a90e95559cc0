// The RFC library against a hostile server: the input is everything the server sends on one
// connection (then it stops sending); the library logs on, calls RFC_CALL_TRANSACTION_USING
// as the sensor does, reads the tables and closes. No input may crash it, hang it or make it
// hand the caller more than its tables hold.
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "base/platform/socket.h"
#include "check/call_structures.h"
#include "rfc32.h"
#include "rfclib/core/library_settings.h"

namespace platform = kolvameno::platform;

namespace {

constexpr unsigned kBatchLine = kolvameno::kBdcDataLine;
constexpr unsigned kMessageLine = kolvameno::kBdcMsgCollLine;

// The server: one connection per input, answered with the input's bytes.
class HostileServer {
 public:
  HostileServer() {
    platform::SocketError error;
    listener_ = platform::listen_loopback(0, error);
    if (!listener_.valid()) __builtin_trap();
    port_ = std::to_string(platform::local_port(listener_));
    thread_ = std::thread([this] { serve(); });
    thread_.detach();  // lives as long as the process
  }
  const std::string& port() const { return port_; }

  // Hands `bytes` to the next connection; done() waits until that connection has ended.
  void answer_next_with(std::string_view bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    bytes_ = bytes;
    pending_ = true;
    changed_.notify_all();
  }
  void done() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !pending_; });
  }

 private:
  void serve() {
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return pending_; });
      }
      platform::SocketError error;
      // The client may not connect at all (an input that fails before): then nothing waits.
      if (platform::wait_readable({&listener_}, 5000) == 0) {
        platform::Socket connection = platform::accept_connection(listener_, error);
        if (connection.valid()) {
          platform::send_all(connection, bytes_.data(), bytes_.size(), 2000, error);
          ::shutdown(static_cast<int>(connection.native()), SHUT_WR);
          char sink[4096];
          while (platform::wait_readable({&connection}, 2000) == 0 &&
                 platform::receive_some(connection, sink, sizeof sink, error) > 0) {
          }
        }
      }
      std::lock_guard<std::mutex> lock(mutex_);
      pending_ = false;
      changed_.notify_all();
    }
  }

  platform::Socket listener_;
  std::string port_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string bytes_;
  bool pending_ = false;
};

RfcTypeHandle batch_type = 0;
RfcTypeHandle message_type = 0;

void ignore_error(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The library appends a block to Dev_Rfc.Trc at each failure: a directory of that name
  // in a working directory of its own makes it skip that at no cost.
  const std::filesystem::path work =
      std::filesystem::temp_directory_path() / ("kolvameno-fuzz-" + std::to_string(getpid()));
  std::filesystem::create_directories(work / "Dev_Rfc.Trc");
  std::filesystem::current_path(work);
  rfc32::override_timeouts({1000, 1000});
  // The structures as the sensor's check installs them.
  constexpr auto batch_elements = static_cast<unsigned>(std::size(kolvameno::kBdcData));
  constexpr auto message_elements = static_cast<unsigned>(std::size(kolvameno::kBdcMsgColl));
  if (RfcInstallStructure("BDCDATA", kolvameno::kBdcData, batch_elements, &batch_type) != 0 ||
      RfcInstallStructure("BDCMSGCOLL", kolvameno::kBdcMsgColl, message_elements,
                          &message_type) != 0)
    std::abort();
  RfcEnvironmentRecord environment{ignore_error, nullptr};
  RfcEnvironment(&environment);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static HostileServer& server = *new HostileServer;  // never ended: its thread runs on
  server.answer_next_with(std::string_view(reinterpret_cast<const char*>(data), size));

  RfcHostRecord host{nullptr, 0, "127.0.0.1", server.port().c_str()};
  RfcOpenOptions options{"PRD", 0, &host, "100", "MONITOR     ", "Secret-1  ", "E", 0};
  const RfcHandle handle = RfcOpen(&options);
  if (handle != 0) {
    ItHandle batch = ItCreate("BT_DATA", kBatchLine, 0, 0);
    ItHandle messages = ItCreate("L_ERRORS", kMessageLine, 0, 0);
    if (batch == nullptr || messages == nullptr) __builtin_trap();
    char mode = 'N';
    char code[20];
    std::string("SU01").append(16, ' ').copy(code, 20);
    RfcParameter exporting[] = {{"MODE", 4, RFC_TYPE_CHAR, 1, &mode},
                                {"TCODE", 5, RFC_TYPE_CHAR, 20, code},
                                {nullptr, 0, 0, 0, nullptr}};
    RfcTable tables[] = {{"BT_DATA", 7, batch_type, batch},
                         {"L_ERRORS", 8, message_type, messages},
                         {nullptr, 0, 0, nullptr}};
    if (RfcCall(handle, "RFC_CALL_TRANSACTION_USING", exporting, tables) == RFC_OK) {
      std::int32_t subrc = 0;
      RfcParameter importing[] = {{"SUBRC", 5, RFC_TYPE_INT, 4, &subrc},
                                  {nullptr, 0, 0, 0, nullptr}};
      char* exception = nullptr;
      RfcReceive(handle, importing, tables, &exception);
      if (exception == nullptr) __builtin_trap();
      // Every line the caller can reach holds the table's line length (ASan checks reads).
      volatile char sum = 0;
      for (ItHandle table : {batch, messages}) {
        const unsigned length = table == batch ? kBatchLine : kMessageLine;
        for (unsigned line = 1; line <= ItFill(table); ++line) {
          const char* text = static_cast<const char*>(ItGetLine(table, line));
          if (text == nullptr) __builtin_trap();
          sum = static_cast<char>(sum + text[0] + text[length - 1]);
        }
      }
      for (const char* c = exception; *c != '\0'; ++c) sum = static_cast<char>(sum + *c);
    }
    if (ItDelete(batch) != 0 || ItDelete(messages) != 0) __builtin_trap();
    RfcClose(handle);
  }
  RfcErrorInfo info{};
  RfcLastError(&info);
  server.done();
  return 0;
}
