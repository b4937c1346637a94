// engine/src/connectors/kafka_source.h
#pragma once

#include <librdkafka/rdkafka.h>

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "message_source.h"

namespace tse::connectors {

// Reads every partition of one topic from its beginning, without a consumer group, through
// librdkafka's per-partition consumer; its client threads live for as long as the source.
// The topic's metadata and end offsets are asked through a client of their own: a broker
// answers one connection's requests in turn, so behind the consumer's waiting fetch they
// would wait for it.
class KafkaSource final : public MessageSource {
  public:
    KafkaSource(std::string host, long long port, std::string topic, long long cache_size,
                std::shared_ptr<Function> to_tick);
    ~KafkaSource() override;

    // Reaches the broker and finds the topic.
    void open() { partition_count(); }
    collections::ObservationCollection::Ptr take() override;

  private:
    struct Partition {
        long long next = RD_KAFKA_OFFSET_BEGINNING;  // the next offset to keep
        long long low = 0;                           // the first offset the partition holds
        long long end = 0;                           // the end offset of this take
        bool started = false;
        std::deque<Message> ahead;  // fetched beyond `end`, kept for the next take
        bool done() const { return (next >= 0 ? next : low) >= end; }
    };
    // A client and its handle on the topic.
    struct Client {
        rd_kafka_t *kafka = nullptr;
        rd_kafka_topic_t *topic = nullptr;
    };

    Client client(const std::string &broker);
    static void close(Client &c);
    int partition_count();
    void set_ends(int partitions);
    void start(int partition);
    void settle(const std::vector<Message> &batch, std::size_t done) override;
    std::string name(const Message &m) const override;
    static void on_error(rd_kafka_t *rk, int err, const char *reason, void *opaque);

    std::string topic_;
    Client consumer_, asker_;
    rd_kafka_queue_t *queue_ = nullptr;
    std::vector<Partition> partitions_;
    bool restart_ = false;  // a failed take left partitions to fetch again from `next`
    std::atomic<int> brokers_down_{0};
};

}  // namespace tse::connectors
