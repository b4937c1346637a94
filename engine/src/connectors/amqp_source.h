// engine/src/connectors/amqp_source.h
#pragma once

#include <amqp.h>

#include <memory>
#include <string>
#include <vector>

#include "observation_cache.h"
#include "tse/collections/series.h"

namespace tse::connectors {

// The login of an AMQP connection.
struct AmqpLogin {
    std::string user, password, vhost;
};

// Takes the messages of one queue as a consumer with a bounded window, until as many have come
// as the queue held at the start of the take (or the queue reads empty), acknowledging each
// batch once its observations are kept. A failure drops the connection, so the server puts
// back every message taken and not acknowledged; the next take connects again.
class AmqpSource final : public collections::LiveSource {
  public:
    AmqpSource(std::string host, int port, std::string queue, AmqpLogin login, long long cache_size,
               std::shared_ptr<Function> to_tick);
    ~AmqpSource() override;
    AmqpSource(const AmqpSource &) = delete;
    AmqpSource &operator=(const AmqpSource &) = delete;

    // Connects, logs in and finds the queue.
    void open();
    collections::ObservationCollection::Ptr take() override;

  private:
    [[noreturn]] void fail_io(const std::string &what) const;
    void connect();
    void disconnect();
    void check(amqp_rpc_reply_t reply, const char *doing) const;
    // The number of messages ready in the queue.
    long long ready_count();
    void consume(long long waiting);
    // Adds the next delivery to `batch` (kept once full); false when none came within `wait`.
    bool receive(std::vector<Message> &batch, const timeval &wait);
    void acknowledge(long long tag);
    void keep(std::vector<Message> &batch);

    std::string host_;
    int port_;
    std::string queue_;
    AmqpLogin login_;
    std::string where_;
    amqp_connection_state_t connection_ = nullptr;
    ObservationCache cache_;
};

}  // namespace tse::connectors
