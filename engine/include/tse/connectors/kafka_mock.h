// engine/include/tse/connectors/kafka_mock.h
#pragma once

#include <optional>
#include <string>
#include <vector>

struct rd_kafka_s;

namespace tse::connectors {

// A Kafka cluster inside the process (librdkafka's mock brokers, which speak the Kafka
// protocol on a loopback port), with a producer, so that tests and benchmarks can read topics
// without a broker of their own.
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

  private:
    rd_kafka_s *producer_;
};

}  // namespace tse::connectors
