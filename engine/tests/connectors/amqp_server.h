// engine/tests/connectors/amqp_server.h
#pragma once

#include <amqp.h>
#include <amqp_tcp_socket.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "connector_support.h"

namespace tse::connectors::testing {

// An AMQP server of the test's own (scripts/amqp-test-server): loopback ports chosen here,
// its files in a temporary folder; stopped by process id when the object goes.
class AmqpTestServer {
  public:
    AmqpTestServer() {
        char pattern[] = "/tmp/tessan-amqp-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        const std::vector<int> ports = free_ports(3);
        port_ = ports[0];
        ports_ = std::to_string(ports[0]) + " " + std::to_string(ports[1]) + " " +
                 std::to_string(ports[2]);
        started_ = start();
    }
    ~AmqpTestServer() {
        std::system((script() + " stop " + dir_).c_str());
        std::filesystem::remove_all(dir_);
    }
    bool started() const { return started_; }
    int port() const { return port_; }
    // Returns once the server's log is on disk, with every declaration it has answered.
    bool sync() { return std::system((script() + " sync " + dir_).c_str()) == 0; }
    // Kills the server as a crash would; `start` starts it again on what it kept on disk.
    bool crash() { return std::system((script() + " crash " + dir_).c_str()) == 0; }
    bool start() { return std::system((script() + " start " + dir_ + " " + ports_).c_str()) == 0; }

  private:
    static std::string script() {
        return std::string(TSE_SOURCE_DIR) + "/scripts/amqp-test-server";
    }
    std::string dir_;
    int port_;
    std::string ports_;
    bool started_;
};

// Publishes to the server's default exchange as guest.
class AmqpPublisher {
  public:
    explicit AmqpPublisher(int port) : c_(amqp_new_connection()) {
        amqp_socket_t *socket = amqp_tcp_socket_new(c_);
        if (amqp_socket_open(socket, "127.0.0.1", port) != AMQP_STATUS_OK)
            throw std::runtime_error("publisher cannot connect");
        ok(amqp_login(c_, "/", 0, AMQP_DEFAULT_FRAME_SIZE, 0, AMQP_SASL_METHOD_PLAIN, "guest",
                      "guest"));
        amqp_channel_open(c_, 1);
        ok(amqp_get_rpc_reply(c_));
    }
    ~AmqpPublisher() {
        amqp_connection_close(c_, AMQP_REPLY_SUCCESS);
        amqp_destroy_connection(c_);
    }
    // A durable queue keeps its persistent messages over a restart of the server.
    void declare(const std::string &queue, bool durable = false) {
        amqp_queue_declare(c_, 1, amqp_cstring_bytes(queue.c_str()), 0, durable, 0, 0,
                           amqp_empty_table);
        ok(amqp_get_rpc_reply(c_));
    }
    // The number of messages ready in the queue.
    long long ready(const std::string &queue) {
        const amqp_queue_declare_ok_t *answer = amqp_queue_declare(
            c_, 1, amqp_cstring_bytes(queue.c_str()), /*passive=*/1, 0, 0, 0, amqp_empty_table);
        ok(amqp_get_rpc_reply(c_));
        return answer->message_count;
    }
    // Timestamps (the AMQP property, any 64-bit value) where given, else none.
    void publish(const std::string &queue, const std::vector<std::string> &payloads,
                 const std::vector<unsigned long long> &timestamps = {}) {
        for (std::size_t i = 0; i < payloads.size(); ++i) {
            amqp_basic_properties_t props{};
            if (!timestamps.empty()) {
                props._flags = AMQP_BASIC_TIMESTAMP_FLAG;
                props.timestamp = timestamps[i];
            }
            send(queue, payloads[i], props);
        }
        // A round trip, so that everything published is in the queue when it returns.
        declare(queue);
    }
    // Persistent messages with the given ids, published to a durable queue once the server
    // has confirmed that every one of them is stored.
    void publish_stored(const std::string &queue, const std::vector<std::string> &payloads,
                        const std::vector<std::string> &ids) {
        amqp_confirm_select(c_, 1);
        ok(amqp_get_rpc_reply(c_));
        for (std::size_t i = 0; i < payloads.size(); ++i) {
            amqp_basic_properties_t props{};
            props._flags = AMQP_BASIC_DELIVERY_MODE_FLAG | AMQP_BASIC_MESSAGE_ID_FLAG;
            props.delivery_mode = 2;
            props.message_id = amqp_cstring_bytes(ids[i].c_str());
            send(queue, payloads[i], props);
        }
        std::vector<bool> confirmed(payloads.size() + 1, false);
        confirmed[0] = true;
        std::size_t waiting = payloads.size();
        while (waiting > 0) {
            amqp_frame_t frame;
            if (amqp_simple_wait_frame(c_, &frame) != AMQP_STATUS_OK ||
                frame.frame_type != AMQP_FRAME_METHOD ||
                frame.payload.method.id != AMQP_BASIC_ACK_METHOD)
                throw std::runtime_error("the server did not confirm the messages");
            const auto *ack = static_cast<amqp_basic_ack_t *>(frame.payload.method.decoded);
            const std::size_t from = ack->multiple ? 1 : ack->delivery_tag;
            for (std::size_t tag = from; tag <= ack->delivery_tag; ++tag)
                if (!confirmed[tag]) confirmed[tag] = true, --waiting;
        }
    }

  private:
    void send(const std::string &queue, const std::string &payload,
              const amqp_basic_properties_t &props) {
        amqp_bytes_t body{payload.size(), const_cast<char *>(payload.data())};
        if (amqp_basic_publish(c_, 1, amqp_empty_bytes, amqp_cstring_bytes(queue.c_str()), 0, 0,
                               &props, body) != AMQP_STATUS_OK)
            throw std::runtime_error("publishing failed");
    }
    static void ok(amqp_rpc_reply_t r) {
        if (r.reply_type != AMQP_RESPONSE_NORMAL) throw std::runtime_error("publisher call failed");
    }
    amqp_connection_state_t c_;
};

}  // namespace tse::connectors::testing
