// engine/testing/kafka_mock.cc
#include "kafka_mock.h"

#include <librdkafka/rdkafka.h>
#include <librdkafka/rdkafka_mock.h>

#include <atomic>

#include "tse/core/error.h"

namespace tse::testing {

namespace {

// Shared by all clusters in the process and never reset, so a caller has to compare it with an
// earlier reading. It is atomic because clusters may be polled from different threads.
std::atomic<long long> failed_deliveries{0};

// librdkafka calls this from inside `rd_kafka_poll` and `rd_kafka_flush`, once per message, so the
// count moves only while `produce` is in one of those calls.
void on_delivery(rd_kafka_t *, const rd_kafka_message_t *m, void *) {
    if (m->err) ++failed_deliveries;
}

// The mock cluster belongs to the producer handle; the pointer must not be destroyed or kept
// beyond the producer.
rd_kafka_mock_cluster_t *cluster_of(rd_kafka_t *producer) {
    return rd_kafka_handle_mock_cluster(producer);
}

}  // namespace

KafkaMockCluster::KafkaMockCluster(int brokers) : brokers_(brokers) {
    rd_kafka_conf_t *conf = rd_kafka_conf_new();
    char error[512];
    const std::string count = std::to_string(brokers);
    // Setting the number of mock brokers is what makes librdkafka start them along with the
    // producer, so no bootstrap address is configured.
    if (rd_kafka_conf_set(conf, "test.mock.num.brokers", count.c_str(), error, sizeof error) !=
            RD_KAFKA_CONF_OK ||
        rd_kafka_conf_set(conf, "linger.ms", "5", error, sizeof error) != RD_KAFKA_CONF_OK) {
        rd_kafka_conf_destroy(conf);
        fail(ErrorKind::IllegalState, "Kafka mock cluster: ", error);
    }
    rd_kafka_conf_set_log_cb(conf, nullptr);
    // The callback has to be in the configuration before the producer is created, because
    // `rd_kafka_new` takes the configuration over when it succeeds.
    rd_kafka_conf_set_dr_msg_cb(conf, &on_delivery);
    producer_ = rd_kafka_new(RD_KAFKA_PRODUCER, conf, error, sizeof error);
    if (producer_ == nullptr) {
        // A failed `rd_kafka_new` leaves the configuration with the caller, so it is freed here;
        // after success it must not be.
        rd_kafka_conf_destroy(conf);
        fail(ErrorKind::IllegalState, "Kafka mock cluster: ", error);
    }
}

// Destroying the producer also shuts down the brokers it owns, so clients should be finished by
// then.
KafkaMockCluster::~KafkaMockCluster() { rd_kafka_destroy(producer_); }

std::string KafkaMockCluster::bootstrap() const {
    return rd_kafka_mock_cluster_bootstraps(cluster_of(producer_));
}

void KafkaMockCluster::create_topic(const std::string &topic, int partitions) {
    // The last argument is the replication factor; 1 works even with a single broker.
    const rd_kafka_resp_err_t err =
        rd_kafka_mock_topic_create(cluster_of(producer_), topic.c_str(), partitions, 1);
    if (err)
        fail(ErrorKind::IO, "Kafka mock cluster: topic '", topic, "': ", rd_kafka_err2str(err));
}

void KafkaMockCluster::delay_fetches(int count, int ms) {
    constexpr int16_t kFetch = 1;  // the Kafka protocol's number for fetch requests
    // Mock brokers are numbered from 1. Each gets its own queue of `count` delays, carrying no
    // error: 3 brokers and a count of 2 make six pushes.
    for (int broker = 1; broker <= brokers_; ++broker)
        for (int i = 0; i < count; ++i)
            rd_kafka_mock_broker_push_request_error_rtts(cluster_of(producer_), broker, kFetch, 1,
                                                         RD_KAFKA_RESP_ERR_NO_ERROR, ms);
}

void KafkaMockCluster::make_unknown(const std::string &topic) {
    rd_kafka_mock_topic_set_error(cluster_of(producer_), topic.c_str(),
                                  RD_KAFKA_RESP_ERR_UNKNOWN_TOPIC_OR_PART);
}

void KafkaMockCluster::produce(const std::string &topic, const std::vector<std::string> &payloads,
                               const std::vector<long long> &timestamps, int partition) {
    if (!timestamps.empty() && timestamps.size() != payloads.size())
        fail(ErrorKind::IllegalArgument, "Kafka mock cluster: ", timestamps.size(),
             " timestamps for ", payloads.size(), " payloads");
    // Read before the first message is queued, so that failures from earlier calls are left out of
    // the check at the end.
    const long long failed_before = failed_deliveries;
    for (std::size_t i = 0; i < payloads.size(); ++i) {
        // Only a full local queue is retried. Polling serves delivery reports, which frees room in
        // the queue; any other error ends the call, with earlier messages possibly already sent.
        for (;;) {
            // The copy flag makes librdkafka take its own copy of the payload, so the `const_cast`
            // never leads to a write into the caller's string. A timestamp of 0 selects the
            // current time.
            const rd_kafka_resp_err_t err = rd_kafka_producev(
                producer_, RD_KAFKA_V_TOPIC(topic.c_str()),
                RD_KAFKA_V_PARTITION(partition < 0 ? RD_KAFKA_PARTITION_UA : partition),
                RD_KAFKA_V_VALUE(const_cast<char *>(payloads[i].data()), payloads[i].size()),
                RD_KAFKA_V_MSGFLAGS(RD_KAFKA_MSG_F_COPY),
                RD_KAFKA_V_TIMESTAMP(timestamps.empty() ? 0 : timestamps[i]), RD_KAFKA_V_END);
            if (err == RD_KAFKA_RESP_ERR_NO_ERROR) break;
            if (err != RD_KAFKA_RESP_ERR__QUEUE_FULL)
                fail(ErrorKind::IO, "Kafka mock cluster: producing: ", rd_kafka_err2str(err));
            rd_kafka_poll(producer_, 10);
        }
    }
    // Flushing must come before the failure check: it waits for outstanding messages and runs
    // their delivery callbacks, which do the counting.
    if (rd_kafka_flush(producer_, 60000) != RD_KAFKA_RESP_ERR_NO_ERROR)
        fail(ErrorKind::IO, "Kafka mock cluster: messages not delivered within 60 s");
    if (failed_deliveries != failed_before)
        fail(ErrorKind::IO, "Kafka mock cluster: ", failed_deliveries - failed_before,
             " messages not delivered");
}

}  // namespace tse::testing
