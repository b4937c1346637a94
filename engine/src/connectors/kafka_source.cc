// engine/src/connectors/kafka_source.cc
#include "kafka_source.h"

#include <algorithm>
#include <chrono>

#include "tse/core/error.h"
#include "wait_bound.h"

namespace tse::connectors {

namespace {

// Reads a Kafka topic from where the last take stopped up to the end offsets found when the
// present one starts. One client consumes all partitions through a shared queue, and a second one
// asks for metadata and offsets. Each partition remembers in `next` the offset to read next,
// negative before the first, and in `ahead` the messages fetched beyond its end. When settle()
// finds messages that were not kept, it moves `next` back and has the next take restart the
// partitions.
constexpr int kRequestSliceMs = 500;  // the longest wait for one metadata or offsets answer
constexpr int kBatch = 4096;

// A refused setting destroys the configuration before the throw, so the caller must not touch it
// afterwards.
void set(rd_kafka_conf_t *conf, const char *key, const std::string &value) {
    char error[512];
    if (rd_kafka_conf_set(conf, key, value.c_str(), error, sizeof error) != RD_KAFKA_CONF_OK) {
        rd_kafka_conf_destroy(conf);
        fail(ErrorKind::IllegalArgument, "KafkaTimeSeries.kafka: ", error);
    }
}

}  // namespace

KafkaSource::KafkaSource(std::string host, long long port, std::string topic, long long cache_size,
                         std::shared_ptr<Function> to_tick)
    : MessageSource("KafkaTimeSeries.kafka",
                    host + ":" + std::to_string(port) + ", topic '" + topic + "'", cache_size,
                    std::move(to_tick)),
      topic_(std::move(topic)) {
    const std::string broker = host + ":" + std::to_string(port);
    // A constructor that throws does not run the destructor, so the clients made so far are
    // released here; close() skips handles that are still null.
    try {
        consumer_ = client(broker);
        asker_ = client(broker);
        queue_ = rd_kafka_queue_new(consumer_.kafka);
        if (queue_ == nullptr) fail_io("cannot make a message queue");
    } catch (...) {
        close(asker_);
        close(consumer_);
        throw;
    }
}

// Teardown runs against the order of creation: reading stops, then the queue goes, then each topic
// and its client.
KafkaSource::~KafkaSource() {
    for (std::size_t p = 0; p < partitions_.size(); ++p)
        if (partitions_[p].started) rd_kafka_consume_stop(consumer_.topic, static_cast<int32_t>(p));
    rd_kafka_queue_destroy(queue_);
    close(asker_);
    close(consumer_);
}

// End-of-partition events are switched on because take() uses them to move past offsets that hold
// no message. Topic creation is off, so that asking for a misspelt name does not make a new topic.
KafkaSource::Client KafkaSource::client(const std::string &broker) {
    rd_kafka_conf_t *conf = rd_kafka_conf_new();
    set(conf, "bootstrap.servers", broker);
    set(conf, "enable.partition.eof", "true");
    set(conf, "allow.auto.create.topics", "false");
    set(conf, "socket.connection.setup.timeout.ms", std::to_string(kWaitBound.count()));
    rd_kafka_conf_set_log_cb(conf, nullptr);  // failures reach the caller as errors instead
    rd_kafka_conf_set_error_cb(conf, &KafkaSource::on_error);
    // The callback gets this pointer back, so the source must keep its address for as long as the
    // clients live.
    rd_kafka_conf_set_opaque(conf, this);
    char error[512];
    Client c;
    c.kafka = rd_kafka_new(RD_KAFKA_CONSUMER, conf, error, sizeof error);
    // rd_kafka_new takes over the configuration only when it succeeds; after a failure it is still
    // ours to destroy.
    if (c.kafka == nullptr) {
        rd_kafka_conf_destroy(conf);
        fail_io(error);
    }
    c.topic = rd_kafka_topic_new(c.kafka, topic_.c_str(), nullptr);
    if (c.topic == nullptr) {
        // The error text is fetched before the client is destroyed, since later library calls may
        // replace the last error.
        const std::string why = rd_kafka_err2str(rd_kafka_last_error());
        rd_kafka_destroy(c.kafka);
        fail_io("cannot open the topic: " + why);
    }
    return c;
}

// The topic handle must go before its client. The reset to null handles means a second close
// releases nothing twice.
void KafkaSource::close(Client &c) {
    if (c.topic != nullptr) rd_kafka_topic_destroy(c.topic);
    if (c.kafka != nullptr) rd_kafka_destroy(c.kafka);
    c = Client{};
}

// Only notes the code, as an exception must not pass through the C library; partition_count()
// raises the failure after its poll.
void KafkaSource::on_error(rd_kafka_t *, int err, const char *, void *opaque) {
    if (err == RD_KAFKA_RESP_ERR__ALL_BROKERS_DOWN || err == RD_KAFKA_RESP_ERR__RESOLVE)
        static_cast<KafkaSource *>(opaque)->brokers_down_ = err;
}

// Asks in short requests until there is a count, a definite error or the bound runs out. Timeouts
// and transport errors are tried again.
int KafkaSource::partition_count() {
    WaitBound bound;
    std::string last = "no answer from the broker";
    for (;;) {
        const rd_kafka_metadata_t *metadata = nullptr;
        const rd_kafka_resp_err_t err =
            rd_kafka_metadata(asker_.kafka, 0, asker_.topic, &metadata, kRequestSliceMs);
        if (err == RD_KAFKA_RESP_ERR_NO_ERROR) {
            // topics[0] exists only when the count is 1, and both values are copied out before the
            // metadata is destroyed.
            const rd_kafka_resp_err_t topic_err = metadata->topic_cnt == 1
                                                      ? metadata->topics[0].err
                                                      : RD_KAFKA_RESP_ERR__UNKNOWN_TOPIC;
            const int count = metadata->topic_cnt == 1 ? metadata->topics[0].partition_cnt : 0;
            rd_kafka_metadata_destroy(metadata);
            // An answer shows that a broker can be reached, so an outage noted before it no longer
            // counts.
            brokers_down_ = 0;
            if (topic_err == RD_KAFKA_RESP_ERR_UNKNOWN_TOPIC_OR_PART ||
                topic_err == RD_KAFKA_RESP_ERR__UNKNOWN_TOPIC)
                fail_io("unknown topic");
            // A topic error other than an unknown topic, or a count of zero, leads to another try;
            // its text is used if the bound runs out.
            if (topic_err == RD_KAFKA_RESP_ERR_NO_ERROR && count > 0) return count;
            last = rd_kafka_err2str(topic_err);
        } else if (err != RD_KAFKA_RESP_ERR__TIMED_OUT && err != RD_KAFKA_RESP_ERR__TRANSPORT) {
            fail_io(rd_kafka_err2str(err));
        }
        rd_kafka_poll(asker_.kafka, 0);  // serves the error callback
        if (brokers_down_ != 0)
            fail_io(std::string("cannot reach the broker: ") +
                    rd_kafka_err2str(static_cast<rd_kafka_resp_err_t>(brokers_down_.load())));
        if (bound.expired())
            fail_io(last + " within " + std::to_string(kWaitBound.count()) + " ms");
    }
}

void KafkaSource::set_ends(int partitions) {
    // Only grows, so the positions already reached are not lost if fewer partitions are reported.
    if (static_cast<int>(partitions_.size()) < partitions) partitions_.resize(partitions);
    for (int p = 0; p < partitions; ++p) {
        // Each partition gets a bound of its own.
        WaitBound bound;
        for (;;) {
            int64_t low = 0, high = 0;
            const rd_kafka_resp_err_t err = rd_kafka_query_watermark_offsets(
                asker_.kafka, topic_.c_str(), p, &low, &high, kRequestSliceMs);
            if (err == RD_KAFKA_RESP_ERR_NO_ERROR) {
                partitions_[p].low = low;
                // The high watermark is one past the last message: offsets 0 to 9 give 10. It is
                // read once per take, so messages that arrive meanwhile do not prolong it.
                partitions_[p].end = high;
                break;
            }
            if (err != RD_KAFKA_RESP_ERR__TIMED_OUT && err != RD_KAFKA_RESP_ERR__TRANSPORT)
                fail_io(std::string("end offset of partition ") + std::to_string(p) + ": " +
                        rd_kafka_err2str(err));
            if (bound.expired())
                fail_io("no end offset for partition " + std::to_string(p) + " within " +
                        std::to_string(kWaitBound.count()) + " ms");
        }
    }
}

void KafkaSource::start(int p) {
    Partition &part = partitions_[p];
    if (part.started) rd_kafka_consume_stop(consumer_.topic, p);
    // These messages are fetched again from `next`, so leaving them here would deliver them twice.
    part.ahead.clear();
    // With `next` at 42 reading resumes at 42; a negative value starts at the oldest message the
    // broker still has.
    const long long from = part.next >= 0 ? part.next : RD_KAFKA_OFFSET_BEGINNING;
    if (rd_kafka_consume_start_queue(consumer_.topic, p, from, queue_) != 0)
        fail_io("cannot start reading partition " + std::to_string(p) + ": " +
                rd_kafka_err2str(rd_kafka_last_error()));
    part.started = true;
}

void KafkaSource::settle(const std::vector<Message> &batch, std::size_t done) {
    // The messages not kept are fetched again at the next take.
    for (std::size_t i = done; i < batch.size(); ++i) {
        Partition &part = partitions_[batch[i].partition];
        // The lowest offset not kept wins: with 7 and 8 left over and `next` already at 9, it goes
        // back to 7.
        part.next = std::min(part.next, batch[i].position);
        restart_ = true;
    }
}

std::string KafkaSource::name(const Message &m) const {
    return "at offset " + std::to_string(m.position) + " of partition " +
           std::to_string(m.partition);
}

collections::ObservationCollection::Ptr KafkaSource::take() {
    // Serves the callbacks that gathered since the last take before the flag is cleared, so an
    // outage from that time does not fail this one.
    rd_kafka_poll(consumer_.kafka, 0);
    rd_kafka_poll(asker_.kafka, 0);
    brokers_down_ = 0;
    const int count = partition_count();
    set_ends(count);
    std::vector<Message> batch;
    for (int p = 0; p < count; ++p) {
        Partition &part = partitions_[p];
        // start() empties `ahead`, so it has to run before the loop that takes messages from
        // there.
        if (!part.started || restart_) start(p);
        // With 10, 11 and 12 held and the end at 12, the first two join the batch, `next` becomes
        // 12, and 12 waits for a later take.
        while (!part.ahead.empty() && part.ahead.front().position < part.end) {
            part.next = part.ahead.front().position + 1;
            batch.push_back(std::move(part.ahead.front()));
            part.ahead.pop_front();
        }
    }
    // Cleared only after every partition was started, so a throw on the way leaves it set for the
    // next take, and before keep(), so that a restart requested by settle() from then on is not
    // wiped out.
    restart_ = false;
    keep(batch);
    const auto all_done = [&] {
        return std::all_of(partitions_.begin(), partitions_.begin() + count,
                           [](const Partition &part) { return part.done(); });
    };
    WaitBound bound;
    std::vector<rd_kafka_message_t *> got(kBatch);
    while (!all_done()) {
        if (bound.expired())
            fail_io("no message within " + std::to_string(kWaitBound.count()) + " ms");
        // What is already fetched, without waiting; else a short wait for the next message.
        ssize_t n = rd_kafka_consume_batch_queue(queue_, 0, got.data(), got.size());
        if (n == 0) {
            got[0] = rd_kafka_consume_queue(queue_, kWaitSliceMs);
            n = got[0] != nullptr ? 1 : 0;
        }
        if (n < 0) fail_io(rd_kafka_err2str(rd_kafka_last_error()));
        // The bound measures time without any event, not the length of the take, so a long backlog
        // does not run into it.
        if (n > 0) bound.progress();
        const long long arrival = now_ms();
        // The first error is held back until the whole group has been handled, so that each
        // message is destroyed and the good ones are kept before the failure is raised.
        std::string error;
        for (ssize_t i = 0; i < n; ++i) {
            rd_kafka_message_t *m = got[i];
            // Events that belong to no partition carry a negative number, so the range is tested
            // before it is used as an index.
            if (m->partition < 0 || m->partition >= count) {
                if (m->err && error.empty()) error = rd_kafka_message_errstr(m);
            } else if (m->err == RD_KAFKA_RESP_ERR__PARTITION_EOF) {
                Partition &part = partitions_[m->partition];
                // The last offsets may hold no message, as after compaction. With the last message
                // at 7 and the end at 10, `next` would stop at 8 until this event lifts it to 10;
                // max() keeps a late event from moving it back.
                part.next = std::max(part.next, static_cast<long long>(m->offset));
            } else if (m->err) {
                if (error.empty()) error = rd_kafka_message_errstr(m);
            } else if (Partition &part = partitions_[m->partition];
                       part.next < 0 || m->offset >= part.next) {
                rd_kafka_timestamp_type_t type;
                // A message without a usable timestamp gets the arrival time, which is shared by
                // the whole group.
                const int64_t stamp = rd_kafka_message_timestamp(m, &type);
                Message message{
                    m->payload ? std::string(static_cast<const char *>(m->payload), m->len)
                               : std::string(),
                    type != RD_KAFKA_TIMESTAMP_NOT_AVAILABLE && stamp >= 0 ? stamp : arrival,
                    m->offset, m->partition};
                // With the end at 10, offset 9 joins the batch, while 10 is held for a later take,
                // since the running consumer will not deliver it a second time.
                if (m->offset >= part.end) {
                    part.ahead.push_back(std::move(message));
                } else {
                    part.next = m->offset + 1;
                    batch.push_back(std::move(message));
                }
            }
            // Error and end events are owned by us as well and must be released; the payload was
            // copied above.
            rd_kafka_message_destroy(m);
        }
        keep(batch);
        if (!error.empty()) fail_io(error);
    }
    return snapshot();
}

}  // namespace tse::connectors
