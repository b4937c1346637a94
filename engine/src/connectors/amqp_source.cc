// engine/src/connectors/amqp_source.cc
#include "amqp_source.h"

#include <amqp_tcp_socket.h>
#include <sys/socket.h>

#include <chrono>
#include <future>
#include <limits>
#include <new>
#include <thread>

#include "tse/core/cancel.h"
#include "tse/core/error.h"
#include "tse/core/start_thread.h"
#include "wait_bound.h"

namespace tse::connectors {

namespace {

// Drains one AMQP queue on demand. take() connects if there is no connection, asks how many
// messages are ready, consumes them in batches handed to keep(), and returns a snapshot; settle()
// acknowledges the part of a batch that was kept. Calls that wait for a server answer run on a
// helper thread through blocking(), while deliveries are read on the calling thread in short
// slices. An exception during take() drops the connection, and the next take starts with a new
// one.
constexpr std::size_t kBatch = 1000;      // messages acknowledged at once
// With a window smaller than kBatch the server would stop sending before a batch was full, and the
// batch would be kept only after an idle read. Twice the batch lets deliveries go on while one is
// being kept.
constexpr uint16_t kWindow = 2 * kBatch;  // messages the server may send ahead of acknowledgement
constexpr amqp_channel_t kChannel = 1;
// How long a failed read waits for the server to confirm that it closes the connection.
constexpr std::chrono::milliseconds kFarewellBound{2000};

// 1500 ms becomes 1 s and 500000 us; the microseconds stay below one million.
timeval as_timeval(std::chrono::milliseconds ms) {
    timeval t;
    t.tv_sec = static_cast<long>(ms.count() / 1000);
    t.tv_usec = static_cast<long>(ms.count() % 1000) * 1000;
    return t;
}

// The library's bytes have a length and no terminator, and their memory is released later, so they
// are copied by length.
std::string bytes_text(amqp_bytes_t b) {
    return b.bytes ? std::string(static_cast<const char *>(b.bytes), b.len) : std::string();
}

// A failure of the client library as a reply.
amqp_rpc_reply_t library_failure(int status) {
    // Lets a step that yields only a status code pass through the same outcome() and check() path
    // as one that yields a reply.
    amqp_rpc_reply_t reply{};
    reply.reply_type = AMQP_RESPONSE_LIBRARY_EXCEPTION;
    reply.library_error = status;
    return reply;
}

// The server's or the library's reason for a failed call; never the credentials.
std::string reason(amqp_rpc_reply_t reply) {
    // The decoded method lies in memory owned by the connection, so this text must be made before
    // the connection is dropped or its buffers are released.
    switch (reply.reply_type) {
        case AMQP_RESPONSE_NONE:
            return "the server closed the connection";
        case AMQP_RESPONSE_LIBRARY_EXCEPTION:
            return amqp_error_string2(reply.library_error);
        case AMQP_RESPONSE_SERVER_EXCEPTION:
            if (reply.reply.id == AMQP_CONNECTION_CLOSE_METHOD) {
                const auto *c = static_cast<amqp_connection_close_t *>(reply.reply.decoded);
                return "server: " + std::to_string(c->reply_code) + " " + bytes_text(c->reply_text);
            }
            if (reply.reply.id == AMQP_CHANNEL_CLOSE_METHOD) {
                const auto *c = static_cast<amqp_channel_close_t *>(reply.reply.decoded);
                return "server: " + std::to_string(c->reply_code) + " " + bytes_text(c->reply_text);
            }
            return "unexpected answer from the server";
        default:
            return "";
    }
}

// The server answers a passive declare of a missing queue by closing the channel with code 404.
// The type and id are tested first, because only then does `decoded` point to a channel close.
bool not_found(amqp_rpc_reply_t reply) {
    return reply.reply_type == AMQP_RESPONSE_SERVER_EXCEPTION &&
           reply.reply.id == AMQP_CHANNEL_CLOSE_METHOD &&
           static_cast<amqp_channel_close_t *>(reply.reply.decoded)->reply_code == 404;
}

// A null `failed` is the mark of success that check() and the steps look at.
AmqpOutcome outcome(const char *failed, amqp_rpc_reply_t reply) {
    return {reply.reply_type == AMQP_RESPONSE_NORMAL ? nullptr : failed, reply};
}

}  // namespace

AmqpConnection::AmqpConnection() : state(amqp_new_connection()) {
    if (state == nullptr) throw std::bad_alloc();
}

// The flag is set before the socket is read, while the helper in connect() stores the socket
// before it reads the flag. Whichever comes first, either this thread finds a descriptor to shut
// down or the helper finds the flag and stops.
void AmqpConnection::abandon() {
    abandoned = true;
    // A shutdown wakes a read blocked in the helper yet leaves the descriptor open, so its number
    // cannot be reused while the helper still works with it.
    if (const int s = socket; s >= 0) ::shutdown(s, SHUT_RDWR);
}

// Runs when the last shared owner lets go, which after a cancellation may be the detached helper.
AmqpConnection::~AmqpConnection() {
    // Closing without acknowledging puts the unacknowledged messages back in the queue.
    amqp_destroy_connection(state);
}

// The base class is built before the members, so host and queue are still whole when its text is
// put together, and are moved only afterwards. Nothing connects here.
AmqpSource::AmqpSource(std::string host, int port, std::string queue, AmqpLogin login,
                       long long cache_size, std::shared_ptr<Function> to_tick)
    : MessageSource("QuevoTimeSeries.quevo",
                    host + ":" + std::to_string(port) + ", queue '" + queue + "'", cache_size,
                    std::move(to_tick)),
      host_(std::move(host)),
      port_(port),
      queue_(std::move(queue)),
      login_(std::move(login)) {}

// The calling thread leaves the connection alone while the helper runs, since the library's
// connection state is not made for two threads at once.
template <class Call>
auto AmqpSource::blocking(Call call) {
    using Result = decltype(call(*connection_));
    // The task holds its own share of the connection and of the call, so a detached helper can
    // finish after this source has let go of both.
    auto task = std::make_shared<std::packaged_task<Result()>>(
        [connection = connection_, call = std::move(call)] { return call(*connection); });
    std::future<Result> answer = task->get_future();
    std::thread helper = start_thread([task] { (*task)(); });
    try {
        while (answer.wait_for(std::chrono::milliseconds(kWaitSliceMs / 2)) !=
               std::future_status::ready)
            check_cancelled();
    } catch (...) {
        // The helper ends soon after, and drops the connection.
        connection_->abandon();
        // Joining would hold the cancelled caller until the helper noticed the shutdown, and
        // destroying a thread neither joined nor detached would end the program.
        helper.detach();
        disconnect();
        throw;
    }
    helper.join();
    // An exception thrown inside the call is stored by the task and comes out here.
    return answer.get();
}

void AmqpSource::check(const AmqpOutcome &step) const {
    if (step.failed != nullptr) fail_io(std::string(step.failed) + ": " + reason(step.reply));
}

void AmqpSource::connect() {
    connection_ = std::make_shared<AmqpConnection>();
    // A flag left over from a lost connection would make close_politely() wait for an answer to
    // acknowledgements this one never sent.
    unanswered_acks_ = false;
    check(blocking([host = host_, port = port_, login = login_](AmqpConnection &c) {
        amqp_socket_t *socket = amqp_tcp_socket_new(c.state);
        if (socket == nullptr)
            return outcome("cannot connect", library_failure(AMQP_STATUS_NO_MEMORY));
        const timeval bound = as_timeval(kWaitBound);
        const int status = amqp_socket_open_noblock(socket, host.c_str(), port, &bound);
        if (status != AMQP_STATUS_OK) return outcome("cannot connect", library_failure(status));
        c.socket = amqp_socket_get_sockfd(socket);
        // A cancellation during the open found no descriptor to shut down, so this test is what
        // keeps the helper from going on to the login.
        if (c.abandoned)
            return outcome("cannot connect", library_failure(AMQP_STATUS_SOCKET_CLOSED));
        amqp_set_handshake_timeout(c.state, &bound);
        amqp_set_rpc_timeout(c.state, &bound);
        // The 0 after the frame size turns heartbeats off: nothing reads the connection between
        // two takes, so they would go unanswered and the server would drop it.
        const AmqpOutcome login_outcome =
            outcome("login failed",
                    amqp_login(c.state, login.vhost.c_str(), 0, AMQP_DEFAULT_FRAME_SIZE, 0,
                               AMQP_SASL_METHOD_PLAIN, login.user.c_str(), login.password.c_str()));
        if (login_outcome.failed != nullptr) return login_outcome;
        // The result is not looked at, because amqp_get_rpc_reply() reports how the latest call
        // went; it must therefore follow directly.
        amqp_channel_open(c.state, kChannel);
        return outcome("opening a channel failed", amqp_get_rpc_reply(c.state));
    }));
}

void AmqpSource::open() {
    try {
        connect();
        // The number itself is not used: asking for it makes a missing queue fail here. On success
        // the connection stays open for the first take().
        ready_count();
    } catch (...) {
        disconnect();
        throw;
    }
}

// A passive declare creates nothing and answers with the number of ready messages, without those
// delivered and still unacknowledged. When it fails, the 0 put in place of a count does not reach
// the caller, as the reply is checked before the return.
long long AmqpSource::ready_count() {
    const auto [count, reply] = blocking([queue = queue_](AmqpConnection &c) {
        const amqp_queue_declare_ok_t *ok =
            amqp_queue_declare(c.state, kChannel, amqp_cstring_bytes(queue.c_str()),
                               /*passive=*/1, 0, 0, 0, amqp_empty_table);
        return std::make_pair(ok != nullptr ? static_cast<long long>(ok->message_count) : 0LL,
                              amqp_get_rpc_reply(c.state));
    });
    if (not_found(reply)) fail_io("unknown queue");
    check(outcome("finding the queue failed", reply));
    unanswered_acks_ = false;  // the server acts on a channel's frames in order
    return count;
}

bool AmqpSource::receive(std::vector<Message> &batch, const timeval &wait) {
    amqp_connection_state_t c = connection_->state;
    // Lets the library reuse the memory of earlier deliveries. Their contents were copied into
    // Message objects, so nothing refers to it any more.
    amqp_maybe_release_buffers(c);
    amqp_envelope_t e;
    const amqp_rpc_reply_t reply = amqp_consume_message(c, &e, &wait, 0);
    if (reply.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION &&
        reply.library_error == AMQP_STATUS_TIMEOUT)
        return false;
    check(outcome("receiving a message failed", reply));
    const amqp_basic_properties_t &p = e.message.properties;
    Message m{bytes_text(e.message.body), now_ms(), static_cast<long long>(e.delivery_tag)};
    // A property field holds a value only when its flag is set. Without a timestamp the arrival
    // time set above stands; one beyond the signed range would turn negative in the cast, so it is
    // noted as a fault instead.
    if ((p._flags & AMQP_BASIC_TIMESTAMP_FLAG) != 0) {
        if (p.timestamp <= static_cast<uint64_t>(std::numeric_limits<long long>::max()))
            m.timestamp_ms = static_cast<long long>(p.timestamp);
        else
            m.stamp_fault =
                "has the timestamp " + std::to_string(p.timestamp) + ", beyond the largest tick";
    }
    if ((p._flags & AMQP_BASIC_MESSAGE_ID_FLAG) != 0) m.id = bytes_text(p.message_id);
    m.repeat = e.redelivered != 0;
    batch.push_back(std::move(m));
    amqp_destroy_envelope(&e);
    if (batch.size() == kBatch) keep(batch);
    return true;
}

// With `multiple` set, one frame covers every delivery up to the tag: after 1000, acknowledging
// 1500 settles 1001 to 1500. The server sends no answer to it, hence the flag.
void AmqpSource::acknowledge(long long tag) {
    const int status = amqp_basic_ack(connection_->state, kChannel, static_cast<uint64_t>(tag),
                                      /*multiple=*/1);
    if (status != AMQP_STATUS_OK)
        fail_io(std::string("acknowledging failed: ") + amqp_error_string2(status));
    unanswered_acks_ = true;
}

// `done` counts the leading messages that were kept. With 3 of 5, the tag of batch[2] is sent and
// the last two stay unacknowledged; with 0 nothing is sent.
void AmqpSource::settle(const std::vector<Message> &batch, std::size_t done) {
    if (done > 0) acknowledge(batch[done - 1].position);
}

std::string AmqpSource::name(const Message &m) const {
    return "with delivery tag " + std::to_string(m.position);
}

void AmqpSource::consume(long long waiting) {
    const auto [started, tag] = blocking([queue = queue_](AmqpConnection &c) {
        // The window applies to consumers started after it, so it must be set before
        // basic.consume; without it the server could push the whole queue at once.
        amqp_basic_qos(c.state, kChannel, 0, kWindow, 0);
        const AmqpOutcome qos = outcome("basic.qos failed", amqp_get_rpc_reply(c.state));
        if (qos.failed != nullptr) return std::make_pair(qos, std::string());
        // The empty consumer tag asks the server to choose one, which is copied out for the cancel
        // further down.
        const amqp_basic_consume_ok_t *ok =
            amqp_basic_consume(c.state, kChannel, amqp_cstring_bytes(queue.c_str()),
                               amqp_empty_bytes, 0, /*no_ack=*/0, 0, amqp_empty_table);
        const AmqpOutcome consume = outcome("basic.consume failed", amqp_get_rpc_reply(c.state));
        return std::make_pair(consume, ok != nullptr ? bytes_text(ok->consumer_tag) : "");
    });
    check(started);
    std::vector<Message> batch;
    batch.reserve(kBatch);
    const timeval slice = as_timeval(std::chrono::milliseconds(kWaitSliceMs));
    WaitBound bound;
    // Counting up to the number seen at the start lets the take end even while producers keep
    // adding messages.
    for (long long received = 0; received < waiting;) {
        check_cancelled();
        if (receive(batch, slice)) {
            ++received;
            bound.progress();
            continue;
        }
        // After an idle slice the partial batch is kept at once, so its messages do not stay
        // unacknowledged during a longer wait. Deliveries that arrive while ready_count() waits
        // are queued by the library for a later receive().
        keep(batch);
        // Messages counted at the start may have gone to another consumer meanwhile.
        if (ready_count() == 0) break;
        if (bound.expired())
            fail_io("no message within " + std::to_string(kWaitBound.count()) + " ms");
    }
    keep(batch);
    // Stops further deliveries first, so that the drain below comes to an end.
    check(blocking([tag = tag](AmqpConnection &c) {
        amqp_basic_cancel(c.state, kChannel, amqp_cstring_bytes(tag.c_str()));
        return outcome("basic.cancel failed", amqp_get_rpc_reply(c.state));
    }));
    // Deliveries sent before the cancellation took effect wait in the client library.
    const timeval none = as_timeval(std::chrono::milliseconds(0));
    // The window allows the server to send more than `waiting` messages. The surplus is kept as
    // well; left alone, it would stay unacknowledged on a connection that remains open.
    while (amqp_frames_enqueued(connection_->state) || amqp_data_in_buffer(connection_->state))
        if (!receive(batch, none)) break;
    keep(batch);
}

void AmqpSource::close_politely() {
    // With no acknowledgement outstanding there is no answer worth waiting for, and the caller can
    // drop the connection at once.
    if (!connection_ || !unanswered_acks_) return;
    // The answer to a broken connection's close is a failure at once; it goes all the same.
    blocking([](AmqpConnection &c) {
        const timeval bound = as_timeval(kFarewellBound);
        amqp_set_rpc_timeout(c.state, &bound);
        return amqp_connection_close(c.state, AMQP_REPLY_SUCCESS).reply_type;
    });
}

collections::ObservationCollection::Ptr AmqpSource::take() {
    try {
        if (!connection_) connect();
        const long long waiting = ready_count();
        if (waiting > 0) consume(waiting);
    } catch (...) {
        // Every message taken and not acknowledged goes back to the queue: the connection goes
        // even when the farewell itself fails (a thread or memory it cannot get).
        struct Drop {
            AmqpSource &source;
            // Runs after close_politely() has returned or thrown, and not before, since the close
            // needs the connection.
            ~Drop() { source.disconnect(); }
        } drop{*this};
        // If this returns, the original failure is rethrown below; if it throws, its own exception
        // takes that one's place.
        close_politely();
        throw;
    }
    return snapshot();
}

}  // namespace tse::connectors
