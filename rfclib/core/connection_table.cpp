#include "rfclib/core/connection_table.h"

namespace rfc32 {

RfcHandle ConnectionTable::add(std::shared_ptr<Connection> connection) {
  do {
    ++last_;
  } while (last_ == 0 || connections_.count(last_) != 0);
  connections_[last_] = std::move(connection);
  return last_;
}

std::shared_ptr<Connection> ConnectionTable::find(RfcHandle handle) const {
  const auto found = connections_.find(handle);
  return found == connections_.end() ? nullptr : found->second;
}

void ConnectionTable::close(RfcHandle handle) {
  const auto found = connections_.find(handle);
  if (found == connections_.end()) return;
  const std::shared_ptr<Connection> connection = std::move(found->second);
  connections_.erase(found);
  if (!connection->broken()) connection->log_off();
}

void ConnectionTable::close_all() {
  std::vector<RfcHandle> handles;
  for (const auto& entry : connections_) handles.push_back(entry.first);
  for (RfcHandle handle : handles) close(handle);
}

}  // namespace rfc32
