// engine/testing/kafka_mock.h
#pragma once

#include <string>
#include <vector>

struct rd_kafka_s;

namespace tse::testing {

// A Kafka cluster inside the process (librdkafka's mock brokers, which speak the Kafka
// protocol on a loopback port), with a producer, so that tests and benchmarks can read topics
// without a broker of their own. Test code: linked into the engine's tests and the test-only
// module, never into the engine module.
class KafkaMockCluster {
  public:
    explicit KafkaMockCluster(int brokers = 1);
    ~KafkaMockCluster();
    KafkaMockCluster(const KafkaMockCluster &) = delete;
    KafkaMockCluster &operator=(const KafkaMockCluster &) = delete;

    // "host:port" of the brokers.
    std::string bootstrap() const;
    void create_topic(const std::string &topic, int partitions);
    // Makes the brokers answer metadata requests for `topic` as for a topic they do not have
    // (they would otherwise create it).
    void make_unknown(const std::string &topic);
    // Produces `payloads` in order to `partition` (any when negative) and waits until all are
    // stored; timestamps in ms since the epoch where given, else the producer's clock.
    void produce(const std::string &topic, const std::vector<std::string> &payloads,
                 const std::vector<long long> &timestamps = {}, int partition = 0);
    // Makes every broker hold its answers to the next `count` fetch requests for `ms` each
    // (a broker answers one connection's requests in turn: later ones wait too).
    void delay_fetches(int count, int ms);

  private:
    int brokers_;
    rd_kafka_s *producer_;
};

}  // namespace tse::testing
