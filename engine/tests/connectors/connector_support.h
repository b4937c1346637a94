// engine/tests/connectors/connector_support.h
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tse/collections/series.h"
#include "tse/core/callbacks.h"
#include "tse/core/error.h"

namespace tse::connectors::testing {

// A tick function over a C++ callable; `fail_at` makes the call of that number (from 1) throw,
// and `note_at` makes it fail as `noted` says for a caller that notes failures.
class TickFunction final : public Function {
  public:
    explicit TickFunction(std::function<Value(const Value &)> f) : f_(std::move(f)) {}
    Value operator()(const List &arguments) override {
        if (++calls_ == fail_at) throw std::runtime_error("tick function stopped");
        return f_(arguments.at(0));
    }
    void call_each_noting(const std::vector<List> &arguments, std::vector<Value> &out,
                          std::vector<CallFailure> &failures) override {
        for (std::size_t k = 0; k < arguments.size(); ++k) {
            if (calls_ + 1 != note_at) {
                out.push_back((*this)(arguments[k]));
                continue;
            }
            ++calls_;
            failures.push_back({k, noted.raised, noted.text});
            out.emplace_back();
        }
    }
    int calls_ = 0;
    int fail_at = -1;
    int note_at = -1;
    CallFailure noted{0, true, ""};

  private:
    std::function<Value(const Value &)> f_;
};

using Pairs = std::vector<std::pair<long long, Value>>;

inline Pairs pairs(const collections::ObservationCollection &c) {
    Pairs out;
    for (std::size_t i = 0; i < c.size(); ++i) out.emplace_back(c.tick(i), c.value(i));
    return out;
}

// Runs `call`, which must fail with `kind` and a message containing each of `parts`.
template <class Call>
void expect_failure(Call call, ErrorKind kind, const std::vector<std::string> &parts) {
    try {
        call();
        ADD_FAILURE() << "no error";
    } catch (const EngineException &e) {
        EXPECT_EQ(e.kind(), kind) << e.what();
        for (const std::string &p : parts)
            EXPECT_NE(std::string(e.what()).find(p), std::string::npos) << e.what() << " / " << p;
    }
}

// True when a loopback socket can bind the port now.
inline bool bindable(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// `n` distinct free loopback ports, for a server to start on or to find closed. They lie
// outside the kernel's ephemeral range: a port in it can become the own port of any outgoing
// connection while the server starts (a probe polling the port can even connect to itself),
// and the server then cannot listen on it.
inline std::vector<int> free_ports(std::size_t n) {
    int low = 32768, high = 60999;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low >> high;
    const int below = std::max(low - 1024, 0), above = std::max(65535 - high, 0);
    if (below + above == 0) throw std::runtime_error("every port is in the ephemeral range");
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, below + above - 1);
    std::vector<int> ports;
    for (int attempt = 0; attempt < 1000 && ports.size() < n; ++attempt) {
        const int k = pick(random);
        const int port = k < below ? 1024 + k : high + 1 + (k - below);
        if (std::find(ports.begin(), ports.end(), port) == ports.end() && bindable(port))
            ports.push_back(port);
    }
    if (ports.size() < n) throw std::runtime_error("no free ports outside the ephemeral range");
    return ports;
}

inline int free_port() { return free_ports(1).front(); }

}  // namespace tse::connectors::testing
