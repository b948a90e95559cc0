#include "sapsim/server.h"

#include <system_error>

#include "sapsim/message_server.h"
#include "sapsim/session.h"

namespace sapsim {

namespace platform = kolvameno::platform;

namespace {

// Threads of the pool kept waiting beyond the connections waiting for them. A burst larger
// than this is served first by these and then by threads started for it, which stay.
constexpr std::size_t kReserveThreads = 16;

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
  try {
    pool_starter_ = std::thread([this] { start_threads(); });
    {
      // The reserve runs before the first connection is taken: no logon waits for it.
      std::unique_lock<std::mutex> lock(mutex_);
      pool_grown_.wait(lock, [this] { return running_ >= kReserveThreads || pool_full_; });
    }
    for (auto& listener : listeners_) {
      log_.line(listener->name + " listens on 127.0.0.1:" + std::to_string(listener->port));
      listener->acceptor = std::thread([this, &l = *listener] { accept_connections(l); });
    }
  } catch (const std::system_error& failure) {
    error = std::string("cannot start the server's threads: ") + failure.what();
    started_ = true;
    stop();
    return false;
  }
  started_ = true;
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

bool Server::pool_short() const {
  // Beyond the places, the reserve: a newcomer that takes the place of a connection closed
  // for it finds a thread while that connection's session still ends.
  return !stopping_ && idle_ < waiting_.size() + kReserveThreads &&
         pool_.size() < kMaxConnections + kReserveThreads;
}

void Server::accept_connections(Listener& listener) {
  bool accept_failing = false;  // the last accept failed (told once)
  for (;;) {
    // The stop signal first: once it is given, no connection is taken any more.
    if (platform::wait_readable({&stop_reader_, &listener.socket}, -1) != 1) return;
    platform::SocketError error;
    platform::Socket connection = platform::accept_connection(listener.socket, error);
    if (!connection.valid()) {
      if (!accept_failing) log_.line(listener.name + ": accept failed: " + error.text);
      accept_failing = true;
      if (platform::wait_readable({&stop_reader_}, kAcceptBackOffMs) == 0) return;
      continue;
    }
    accept_failing = false;
    if (!connections_.take_place(ConnectionTable::Clock::now())) {
      log_.line(listener.name + ": too many connections, one refused");
      continue;  // closed as it leaves scope
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      waiting_.push_back(Waiting{std::move(connection), &listener});
      if (pool_short()) pool_short_.notify_one();
    }
    connection_waiting_.notify_one();
  }
}

void Server::serve_connections() {
  std::unique_lock<std::mutex> lock(mutex_);
  ++running_;
  pool_grown_.notify_all();
  for (;;) {
    connection_waiting_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (stopping_) return;  // what still waits is closed by stop()
    Waiting next = std::move(waiting_.front());
    waiting_.pop_front();
    --idle_;
    if (pool_short()) pool_short_.notify_one();
    lock.unlock();
    serve(*next.listener, std::move(next.connection));
    lock.lock();
    ++idle_;
  }
}

void Server::start_threads() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    pool_short_.wait(lock, [this] { return stopping_ || pool_short(); });
    if (stopping_) return;
    ++idle_;  // it waits for a connection as soon as it runs
    lock.unlock();
    std::thread thread;
    try {
      thread = std::thread([this] { serve_connections(); });
    } catch (const std::system_error&) {
      // No more threads to be had: the pool stays as it is, and connections wait for a
      // thread of it to be free.
      lock.lock();
      --idle_;
      pool_full_ = true;
      pool_grown_.notify_all();
      log_.line("cannot start another thread; serving with " + std::to_string(pool_.size()));
      return;
    }
    lock.lock();
    pool_.push_back(std::move(thread));
  }
}

void Server::serve(Listener& listener, platform::Socket connection) {
  ConnectionTable::Entry& entry = connections_.enter();
  if (listener.message_server) {
    const LoadOf load_of = [this](const std::string& system_id) -> std::optional<ServerLoad> {
      for (const auto& each : listeners_)
        if (!each->message_server && each->name == system_id)
          return ServerLoad{each->port, each->sessions.load()};
      return std::nullopt;
    };
    serve_group_query(std::move(connection), *listener.message_server, load_of, stop_reader_,
                      log_, &entry);
  } else {
    ++listener.sessions;
    serve_session(std::move(connection), listener.system, stop_reader_, log_,
                  SessionHost{&large_calls_, &entry});
    --listener.sessions;
  }
  connections_.leave(entry);
}

void Server::stop() {
  if (!started_) return;
  started_ = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;  // no thread is started from now on, no connection taken
  }
  stop_writer_.close();  // every wait on stop_reader_ returns now
  large_calls_.stop();
  connection_waiting_.notify_all();
  pool_short_.notify_all();
  if (pool_starter_.joinable()) pool_starter_.join();
  for (auto& listener : listeners_)
    if (listener->acceptor.joinable()) listener->acceptor.join();
  // The pool no longer grows: its starter and the acceptors have ended.
  for (std::thread& thread : pool_) thread.join();
  pool_.clear();
  idle_ = 0;
  running_ = 0;
  pool_full_ = false;
  for (std::size_t i = 0; i < waiting_.size(); ++i) connections_.give_back_place();
  waiting_.clear();  // connections never taken are closed
  listeners_.clear();
  stop_reader_.close();
  large_calls_.resume();
  stopping_ = false;
}

std::string ready_file_text(const Server& server) {
  std::string text;
  for (const auto& [id, port] : server.ports()) text += id + " " + std::to_string(port) + "\n";
  return text;
}

}  // namespace sapsim
