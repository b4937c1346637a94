// engine/src/connectors/amqp_source.cc
#include "amqp_source.h"

#include <amqp_tcp_socket.h>

#include <chrono>

#include "tse/core/error.h"
#include "wait_bound.h"

namespace tse::connectors {

namespace {

constexpr std::size_t kBatch = 1000;      // messages acknowledged at once
constexpr uint16_t kWindow = 2 * kBatch;  // messages the server may send ahead of acknowledgement
constexpr amqp_channel_t kChannel = 1;

long long now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

timeval as_timeval(std::chrono::milliseconds ms) {
    timeval t;
    t.tv_sec = static_cast<long>(ms.count() / 1000);
    t.tv_usec = static_cast<long>(ms.count() % 1000) * 1000;
    return t;
}

std::string bytes_text(amqp_bytes_t b) {
    return b.bytes ? std::string(static_cast<const char *>(b.bytes), b.len) : std::string();
}

// The server's or the library's reason for a failed call; never the credentials.
std::string reason(amqp_rpc_reply_t reply) {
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

bool not_found(amqp_rpc_reply_t reply) {
    return reply.reply_type == AMQP_RESPONSE_SERVER_EXCEPTION &&
           reply.reply.id == AMQP_CHANNEL_CLOSE_METHOD &&
           static_cast<amqp_channel_close_t *>(reply.reply.decoded)->reply_code == 404;
}

}  // namespace

AmqpSource::AmqpSource(std::string host, int port, std::string queue, AmqpLogin login,
                       long long cache_size, std::shared_ptr<Function> to_tick)
    : host_(std::move(host)),
      port_(port),
      queue_(std::move(queue)),
      login_(std::move(login)),
      cache_(cache_size, std::move(to_tick), "QuevoTimeSeries.quevo") {
    where_ = host_ + ":" + std::to_string(port_) + ", queue '" + queue_ + "'";
}

AmqpSource::~AmqpSource() { disconnect(); }

void AmqpSource::fail_io(const std::string &what) const {
    fail(ErrorKind::IO, "QuevoTimeSeries.quevo (", where_, "): ", what);
}

void AmqpSource::check(amqp_rpc_reply_t reply, const char *doing) const {
    if (reply.reply_type != AMQP_RESPONSE_NORMAL)
        fail_io(std::string(doing) + " failed: " + reason(reply));
}

void AmqpSource::disconnect() {
    if (connection_ == nullptr) return;
    // Closing without acknowledging puts the unacknowledged messages back in the queue.
    amqp_destroy_connection(connection_);
    connection_ = nullptr;
}

void AmqpSource::connect() {
    connection_ = amqp_new_connection();
    amqp_socket_t *socket = amqp_tcp_socket_new(connection_);
    if (socket == nullptr) fail_io("cannot create a socket");
    // Short connection attempts, so that cancellation is checked between them.
    WaitBound bound;
    const timeval slice = as_timeval(std::chrono::milliseconds(kWaitSliceMs * 5));
    for (;;) {
        const int status = amqp_socket_open_noblock(socket, host_.c_str(), port_, &slice);
        if (status == AMQP_STATUS_OK) break;
        if (status != AMQP_STATUS_TIMEOUT || bound.expired())
            fail_io(std::string("cannot connect: ") + amqp_error_string2(status));
    }
    const timeval rpc = as_timeval(kWaitBound);
    amqp_set_handshake_timeout(connection_, &rpc);
    amqp_set_rpc_timeout(connection_, &rpc);
    check(amqp_login(connection_, login_.vhost.c_str(), 0, AMQP_DEFAULT_FRAME_SIZE, 0,
                     AMQP_SASL_METHOD_PLAIN, login_.user.c_str(), login_.password.c_str()),
          "login");
    amqp_channel_open(connection_, kChannel);
    check(amqp_get_rpc_reply(connection_), "opening a channel");
}

void AmqpSource::open() {
    try {
        connect();
        ready_count();
    } catch (...) {
        disconnect();
        throw;
    }
}

long long AmqpSource::ready_count() {
    const amqp_queue_declare_ok_t *ok =
        amqp_queue_declare(connection_, kChannel, amqp_cstring_bytes(queue_.c_str()),
                           /*passive=*/1, 0, 0, 0, amqp_empty_table);
    const amqp_rpc_reply_t reply = amqp_get_rpc_reply(connection_);
    if (not_found(reply)) fail_io("unknown queue");
    check(reply, "finding the queue");
    return ok->message_count;
}

bool AmqpSource::receive(std::vector<Message> &batch, const timeval &wait) {
    amqp_maybe_release_buffers(connection_);
    amqp_envelope_t e;
    const amqp_rpc_reply_t reply = amqp_consume_message(connection_, &e, &wait, 0);
    if (reply.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION &&
        reply.library_error == AMQP_STATUS_TIMEOUT)
        return false;
    check(reply, "receiving a message");
    const bool stamped = (e.message.properties._flags & AMQP_BASIC_TIMESTAMP_FLAG) != 0;
    batch.push_back(
        Message{bytes_text(e.message.body),
                stamped ? static_cast<long long>(e.message.properties.timestamp) : now_ms(),
                static_cast<long long>(e.delivery_tag)});
    amqp_destroy_envelope(&e);
    if (batch.size() == kBatch) keep(batch);
    return true;
}

void AmqpSource::acknowledge(long long tag) {
    const int status =
        amqp_basic_ack(connection_, kChannel, static_cast<uint64_t>(tag), /*multiple=*/1);
    if (status != AMQP_STATUS_OK)
        fail_io(std::string("acknowledging failed: ") + amqp_error_string2(status));
}

void AmqpSource::keep(std::vector<Message> &batch) {
    if (batch.empty()) return;
    std::size_t done = 0;
    std::vector<const Message *> bad;
    try {
        bad = cache_.add(batch, done);
    } catch (...) {
        if (done > 0) acknowledge(batch[done - 1].position);
        throw;
    }
    acknowledge(batch.back().position);
    const long long first_bad = bad.empty() ? 0 : bad.front()->position;
    batch.clear();
    if (first_bad != 0)
        fail(ErrorKind::Format, "QuevoTimeSeries.quevo (", where_,
             "): the message with delivery tag ", first_bad, " is not UTF-8 text; it is left out");
}

void AmqpSource::consume(long long waiting) {
    amqp_basic_qos(connection_, kChannel, 0, kWindow, 0);
    check(amqp_get_rpc_reply(connection_), "basic.qos");
    const amqp_basic_consume_ok_t *ok =
        amqp_basic_consume(connection_, kChannel, amqp_cstring_bytes(queue_.c_str()),
                           amqp_empty_bytes, 0, /*no_ack=*/0, 0, amqp_empty_table);
    check(amqp_get_rpc_reply(connection_), "basic.consume");
    const std::string tag = bytes_text(ok->consumer_tag);
    std::vector<Message> batch;
    batch.reserve(kBatch);
    const timeval slice = as_timeval(std::chrono::milliseconds(kWaitSliceMs));
    WaitBound bound;
    for (long long received = 0; received < waiting;) {
        check_cancelled();
        if (receive(batch, slice)) {
            ++received;
            bound.progress();
            continue;
        }
        keep(batch);
        // Messages counted at the start may have gone to another consumer meanwhile.
        if (ready_count() == 0) break;
        if (bound.expired())
            fail_io("no message within " + std::to_string(kWaitBound.count()) + " ms");
    }
    keep(batch);
    amqp_basic_cancel(connection_, kChannel, amqp_cstring_bytes(tag.c_str()));
    check(amqp_get_rpc_reply(connection_), "basic.cancel");
    // Deliveries sent before the cancellation took effect wait in the client library.
    const timeval none = as_timeval(std::chrono::milliseconds(0));
    while (amqp_frames_enqueued(connection_) || amqp_data_in_buffer(connection_))
        if (!receive(batch, none)) break;
    keep(batch);
}

collections::ObservationCollection::Ptr AmqpSource::take() {
    try {
        if (connection_ == nullptr) connect();
        const long long waiting = ready_count();
        if (waiting > 0) consume(waiting);
    } catch (...) {
        // Every message taken and not acknowledged goes back to the queue.
        disconnect();
        throw;
    }
    return cache_.snapshot();
}

}  // namespace tse::connectors
