// engine/src/connectors/kafka_source.h
#pragma once

#include <librdkafka/rdkafka.h>

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "observation_cache.h"
#include "tse/collections/series.h"

namespace tse::connectors {

// Reads every partition of one topic from its beginning, without a consumer group, through
// librdkafka's per-partition consumer; its client threads live for as long as the source.
class KafkaSource final : public collections::LiveSource {
  public:
    KafkaSource(std::string host, long long port, std::string topic, long long cache_size,
                std::shared_ptr<Function> to_tick);
    ~KafkaSource() override;
    KafkaSource(const KafkaSource &) = delete;
    KafkaSource &operator=(const KafkaSource &) = delete;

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

    [[noreturn]] void fail_io(const std::string &what) const;
    int partition_count();
    void set_ends(int partitions);
    void start(int partition);
    void keep(std::vector<Message> &batch);
    static void on_error(rd_kafka_t *rk, int err, const char *reason, void *opaque);

    std::string where_;  // "host:port, topic 't'", for error texts
    std::string topic_;
    rd_kafka_t *client_ = nullptr;
    rd_kafka_topic_t *handle_ = nullptr;
    rd_kafka_queue_t *queue_ = nullptr;
    std::vector<Partition> partitions_;
    bool restart_ = false;  // a failed take left partitions to fetch again from `next`
    std::atomic<int> brokers_down_{0};
    ObservationCache cache_;
};

}  // namespace tse::connectors
