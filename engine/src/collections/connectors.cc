// engine/src/collections/connectors.cc
#include "tse/collections/connectors.h"

#include "tse/core/error.h"

namespace tse::collections {

namespace {

// Checks the arguments of the two message-queue series and then refuses them, as this build has no
// connector. The checks run before `unavailable`, so a bad argument is reported as such and the
// unsupported feature is reported for well-formed calls.
void check_cache(const char *who, long long cache_size) {
    if (cache_size < 0)
        fail(ErrorKind::IllegalArgument, who, ": cache size ", cache_size, " must be >= 0");
}

void check_name(const char *who, const char *what, const std::string &name) {
    if (name.empty()) fail(ErrorKind::IllegalArgument, who, ": the ", what, " is empty");
}

[[noreturn]] void unavailable() {
    fail(ErrorKind::Unsupported, "message-queue connector not available in this build");
}

}  // namespace

void quevo_series(const std::string &host, const std::string &queue, long long cache_size) {
    check_name("QuevoTimeSeries.quevo", "host", host);
    check_name("QuevoTimeSeries.quevo", "queue name", queue);
    check_cache("QuevoTimeSeries.quevo", cache_size);
    unavailable();
}

void kafka_series(const std::string &host, long long port, const std::string &topic,
                  long long cache_size) {
    check_name("KafkaTimeSeries.kafka", "host", host);
    // Port 0 is refused although it fits 16 bits; 1 and 65535 are the outermost ports that pass.
    if (port < 1 || port > 65535)
        fail(ErrorKind::IllegalArgument, "KafkaTimeSeries.kafka: port ", port,
             " must be between 1 and 65535");
    check_name("KafkaTimeSeries.kafka", "topic", topic);
    check_cache("KafkaTimeSeries.kafka", cache_size);
    unavailable();
}

}  // namespace tse::collections
