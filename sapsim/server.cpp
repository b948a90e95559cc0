#include "sapsim/server.h"

#include <system_error>

#include "sapsim/message_server.h"
#include "sapsim/session.h"

namespace sapsim {

namespace platform = kolvameno::platform;

namespace {

// Threads kept waiting per system once their connections are done.
constexpr int kIdleThreads = 2;

// How long a listener rests after a failed accept (out of file descriptors or memory): the
// connection waiting stays in the backlog, so an accept again at once would fail again and
// again, at full speed.
constexpr int kAcceptBackOffMs = 100;

}  // namespace

Server::Server(Log& log) : log_(log) {}
Server::Server() : log_(own_log_) {}
Server::~Server() { stop(); }

bool Server::start(const Config& config, std::string& error) {
  if (started_) {
    error = "the server is already started";
    return false;
  }
  platform::SocketError socket_error;
  if (!platform::socket_pair(stop_writer_, stop_reader_, socket_error)) {
    error = "cannot set up the stop signal: " + socket_error.text;
    return false;
  }
  for (const SystemConfig& system : config.systems) {
    auto listener = std::make_unique<Listener>();
    listener->name = system.id;
    listener->system = system;
    if (!listen(std::move(listener), system.port, error)) return false;
  }
  for (const MessageServerConfig& server : config.message_servers) {
    auto listener = std::make_unique<Listener>();
    listener->name = "sapms" + server.id;
    listener->system.id = listener->name;
    listener->message_server = server;
    if (!listen(std::move(listener), server.port, error)) return false;
  }
  started_ = true;
  for (auto& listener : listeners_) {
    log_.line(listener->name + " listens on 127.0.0.1:" + std::to_string(listener->port));
    for (int i = 0; i < kIdleThreads; ++i) add_worker(*listener);
  }
  return true;
}

bool Server::listen(std::unique_ptr<Listener> listener, std::uint16_t port, std::string& error) {
  platform::SocketError socket_error;
  listener->socket = platform::listen_loopback(port, socket_error);
  if (!listener->socket.valid()) {
    error = (listener->message_server ? "the message server of " + listener->message_server->id
                                      : "system " + listener->name) +
            " cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + socket_error.text;
    listeners_.clear();
    stop_writer_.close();
    stop_reader_.close();
    return false;
  }
  listener->port = platform::local_port(listener->socket);
  listeners_.push_back(std::move(listener));
  return true;
}

std::uint16_t Server::port(std::string_view name) const {
  for (const auto& listener : listeners_)
    if (listener->name == name) return listener->port;
  return 0;
}

std::vector<std::pair<std::string, std::uint16_t>> Server::ports() const {
  std::vector<std::pair<std::string, std::uint16_t>> result;
  for (const auto& listener : listeners_) result.emplace_back(listener->name, listener->port);
  return result;
}

void Server::reap_finished() {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (it->done) {
      it->thread.join();
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

bool Server::add_worker(Listener& listener) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopping_) return false;
  reap_finished();
  workers_.emplace_back();
  Worker& worker = workers_.back();
  try {
    worker.thread = std::thread([this, &listener, &worker] { work(listener, worker); });
  } catch (const std::system_error&) {
    workers_.pop_back();
    return false;
  }
  ++listener.idle;
  return true;
}

void Server::work(Listener& listener, Worker& self) {
  for (;;) {
    platform::Socket connection;
    {
      // One thread at a time waits at the listener; the others wait for their turn here.
      std::lock_guard<std::mutex> turn(listener.turn);
      if (platform::wait_readable({&listener.socket, &stop_reader_}, -1) != 0) break;
      platform::SocketError error;
      connection = platform::accept_connection(listener.socket, error);
      if (!connection.valid()) {
        if (!listener.accept_failing) log_.line(listener.system.id + ": accept failed: " + error.text);
        listener.accept_failing = true;
        if (platform::wait_readable({&stop_reader_}, kAcceptBackOffMs) == 0) break;
        continue;
      }
      listener.accept_failing = false;
      if (active_.load() >= kMaxConnections) {
        log_.line(listener.name + ": too many connections, one refused");
        continue;  // closed as it leaves scope
      }
      ++active_;
    }
    bool none_waiting = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      none_waiting = --listener.idle == 0;
    }
    // Someone must be at the listener while this thread serves its connection.
    if (none_waiting) add_worker(listener);
    serve(listener, std::move(connection));
    --active_;
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ || listener.idle >= kIdleThreads) {
      self.done = true;
      return;
    }
    ++listener.idle;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  --listener.idle;
  self.done = true;
}

void Server::serve(Listener& listener, platform::Socket connection) {
  if (listener.message_server) {
    const LoadOf load_of = [this](const std::string& system_id) -> std::optional<ServerLoad> {
      for (const auto& each : listeners_)
        if (!each->message_server && each->name == system_id)
          return ServerLoad{each->port, each->sessions.load()};
      return std::nullopt;
    };
    serve_group_query(std::move(connection), *listener.message_server, load_of, stop_reader_,
                      log_);
    return;
  }
  ++listener.sessions;
  serve_session(std::move(connection), listener.system, stop_reader_, log_);
  --listener.sessions;
}

void Server::stop() {
  if (!started_) return;
  started_ = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;  // no thread is started from now on
  }
  stop_writer_.close();  // every wait on stop_reader_ returns now
  // No thread is added after stopping_, so the list only shrinks by threads joined here.
  std::list<Worker> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    workers.splice(workers.end(), workers_);
  }
  for (Worker& worker : workers) worker.thread.join();
  listeners_.clear();
  stop_reader_.close();
  stopping_ = false;
}

std::string ready_file_text(const Server& server) {
  std::string text;
  for (const auto& [id, port] : server.ports()) text += id + " " + std::to_string(port) + "\n";
  return text;
}

}  // namespace sapsim
