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
        port_ = free_port();
        const std::string command = script() + " start " + dir_ + " " + std::to_string(port_) +
                                    " " + std::to_string(free_port()) + " " +
                                    std::to_string(free_port());
        started_ = std::system(command.c_str()) == 0;
    }
    ~AmqpTestServer() {
        std::system((script() + " stop " + dir_).c_str());
        std::filesystem::remove_all(dir_);
    }
    bool started() const { return started_; }
    int port() const { return port_; }

  private:
    static std::string script() {
        return std::string(TSE_SOURCE_DIR) + "/scripts/amqp-test-server";
    }
    std::string dir_;
    int port_;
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
    void declare(const std::string &queue) {
        amqp_queue_declare(c_, 1, amqp_cstring_bytes(queue.c_str()), 0, 0, 0, 0, amqp_empty_table);
        ok(amqp_get_rpc_reply(c_));
    }
    // Timestamps where given (the AMQP property), else none.
    void publish(const std::string &queue, const std::vector<std::string> &payloads,
                 const std::vector<long long> &timestamps = {}) {
        for (std::size_t i = 0; i < payloads.size(); ++i) {
            amqp_basic_properties_t props{};
            if (!timestamps.empty()) {
                props._flags = AMQP_BASIC_TIMESTAMP_FLAG;
                props.timestamp = static_cast<uint64_t>(timestamps[i]);
            }
            amqp_bytes_t body{payloads[i].size(), const_cast<char *>(payloads[i].data())};
            if (amqp_basic_publish(c_, 1, amqp_empty_bytes, amqp_cstring_bytes(queue.c_str()), 0, 0,
                                   &props, body) != AMQP_STATUS_OK)
                throw std::runtime_error("publishing failed");
        }
        // A round trip, so that everything published is in the queue when it returns.
        declare(queue);
    }

  private:
    static void ok(amqp_rpc_reply_t r) {
        if (r.reply_type != AMQP_RESPONSE_NORMAL) throw std::runtime_error("publisher call failed");
    }
    amqp_connection_state_t c_;
};

}  // namespace tse::connectors::testing
