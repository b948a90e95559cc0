#include "sapsim/server.h"

#include <system_error>

#include "sapsim/session.h"

namespace sapsim {

namespace platform = kolvameno::platform;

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
    listener->system = system;
    listener->socket = platform::listen_loopback(system.port, socket_error);
    if (!listener->socket.valid()) {
      error = "system " + system.id + " cannot listen on 127.0.0.1:" +
              std::to_string(system.port) + ": " + socket_error.text;
      listeners_.clear();
      stop_writer_.close();
      stop_reader_.close();
      return false;
    }
    listener->port = platform::local_port(listener->socket);
    listeners_.push_back(std::move(listener));
  }
  started_ = true;
  for (auto& listener : listeners_) {
    log_.line(listener->system.id + " listens on 127.0.0.1:" + std::to_string(listener->port));
    acceptors_.emplace_back([this, &l = *listener] { accept_loop(l); });
  }
  return true;
}

std::uint16_t Server::port(std::string_view system_id) const {
  for (const auto& listener : listeners_)
    if (listener->system.id == system_id) return listener->port;
  return 0;
}

std::vector<std::pair<std::string, std::uint16_t>> Server::ports() const {
  std::vector<std::pair<std::string, std::uint16_t>> result;
  for (const auto& listener : listeners_) result.emplace_back(listener->system.id, listener->port);
  return result;
}

void Server::reap_finished() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = connections_.begin(); it != connections_.end();) {
    if (it->done.load()) {
      it->thread.join();
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

void Server::accept_loop(Listener& listener) {
  for (;;) {
    const int ready = platform::wait_readable({&listener.socket, &stop_reader_}, -1);
    if (ready != 0) return;  // stopping (or the wait failed: nothing more to serve)
    platform::SocketError error;
    platform::Socket connection = platform::accept_connection(listener.socket, error);
    if (!connection.valid()) continue;
    reap_finished();
    if (active_.load() >= kMaxConnections) {
      log_.line(listener.system.id + ": too many connections, one refused");
      continue;  // closed as it leaves scope
    }
    std::lock_guard<std::mutex> lock(mutex_);
    connections_.emplace_back();
    Connection& slot = connections_.back();
    ++active_;
    try {
      slot.thread = std::thread([this, &slot, &listener, socket = std::move(connection)]() mutable {
        serve_session(std::move(socket), listener.system, stop_reader_, log_);
        --active_;
        slot.done.store(true);
      });
    } catch (const std::system_error&) {
      // No thread to be had: the connection is closed, the server goes on.
      --active_;
      connections_.pop_back();
    }
  }
}

void Server::stop() {
  if (!started_) return;
  started_ = false;
  stop_writer_.close();  // every wait on stop_reader_ returns now
  for (std::thread& acceptor : acceptors_) acceptor.join();
  acceptors_.clear();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Connection& connection : connections_) connection.thread.join();
    connections_.clear();
  }
  listeners_.clear();
  stop_reader_.close();
}

std::string ready_file_text(const Server& server) {
  std::string text;
  for (const auto& [id, port] : server.ports()) text += id + " " + std::to_string(port) + "\n";
  return text;
}

}  // namespace sapsim
