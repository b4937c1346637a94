// engine/src/connectors/amqp_source.h
#pragma once

#include <amqp.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "message_source.h"

namespace tse::connectors {

// The login of an AMQP connection.
struct AmqpLogin {
    std::string user, password, vhost;
};

// An AMQP connection, shared with the helper thread that runs a blocking call on it.
struct AmqpConnection {
    AmqpConnection();
    ~AmqpConnection();
    AmqpConnection(const AmqpConnection &) = delete;
    AmqpConnection &operator=(const AmqpConnection &) = delete;
    // Ends the call under way: its socket is shut down, or the call stops once it is open.
    void abandon();

    amqp_connection_state_t state;
    std::atomic<int> socket{-1};  // its descriptor, once open
    std::atomic<bool> abandoned{false};
};

// The outcome of a call: the failed step's text ("login failed", say), or none.
struct AmqpOutcome {
    const char *failed;
    amqp_rpc_reply_t reply;
};

// Takes the messages of one queue as a consumer with a bounded window, until as many have come
// as the queue held at the start of the take (or the queue reads empty), acknowledging each
// batch once its observations are kept. A failure drops the connection, so the server puts
// back every message taken and not acknowledged; the next take connects again. A message put
// back after its observation was kept (its acknowledgement lost with the connection) comes
// again marked redelivered, and is dropped when its message id is among the kept ones'.
class AmqpSource final : public MessageSource {
  public:
    AmqpSource(std::string host, int port, std::string queue, AmqpLogin login, long long cache_size,
               std::shared_ptr<Function> to_tick);

    // Connects, logs in and finds the queue.
    void open();
    collections::ObservationCollection::Ptr take() override;

  private:
    // Runs `call` (on the connection, owning copies of what it needs) on a helper thread, so
    // that this thread can answer cancellation during waits the client library cannot cut
    // short; a cancelled call loses the connection.
    template <class Call>
    auto blocking(Call call);
    void check(const AmqpOutcome &step) const;
    void connect();
    void disconnect() { connection_.reset(); }
    // When acknowledgements were sent since the server last answered, closes the connection
    // with the server's answer that it closes, by which it has acted on them: a connection
    // dropped at once may lose them, and their messages come again. A cancellation during that
    // wait drops the connection as a failure does.
    void close_politely();
    // The number of messages ready in the queue.
    long long ready_count();
    void consume(long long waiting);
    // Adds the next delivery to `batch` (kept once full); false when none came within `wait`.
    bool receive(std::vector<Message> &batch, const timeval &wait);
    void acknowledge(long long tag);
    void settle(const std::vector<Message> &batch, std::size_t done) override;
    std::string name(const Message &m) const override;

    std::string host_;
    int port_;
    std::string queue_;
    AmqpLogin login_;
    std::shared_ptr<AmqpConnection> connection_;
    bool unanswered_acks_ = false;
};

}  // namespace tse::connectors
