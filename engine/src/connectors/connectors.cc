// engine/src/connectors/connectors.cc
#include "tse/connectors/connectors.h"

#include <cstdlib>

#include "amqp_source.h"
#include "kafka_source.h"
#include "tse/core/error.h"

namespace tse::connectors {

namespace {

// Builds live series fed by an AMQP queue or a Kafka topic. Each entry function checks its
// arguments, makes the source and hands it to opened(), so a bad argument is reported before
// anything is connected. The `who` text passed to the checks names the user's call in their
// messages.
void check_cache(const char *who, long long cache_size) {
    if (cache_size < 1)
        fail(ErrorKind::IllegalArgument, who, ": cache size ", cache_size, " must be >= 1");
}

void check_name(const char *who, const char *what, const std::string &name) {
    if (name.empty()) fail(ErrorKind::IllegalArgument, who, ": the ", what, " is empty");
}

// Takes a long long so that a number too large for an int is refused before it is narrowed.
void check_port(const char *who, long long port) {
    if (port < 1 || port > 65535)
        fail(ErrorKind::IllegalArgument, who, ": port ", port, " must be between 1 and 65535");
}

// A variable set to an empty text counts as set, so the fallback is not used for it.
std::string setting(const char *name, const char *fallback) {
    const char *value = std::getenv(name);
    return value != nullptr ? value : fallback;
}

// `host` or `host:port`.
std::pair<std::string, int> host_and_port(const std::string &text) {
    const char *who = "QuevoTimeSeries.quevo";
    // The last colon splits the text: "broker:5673" gives "broker" and 5673. Without a colon the
    // standard AMQP port is used.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) return {text, 5672};
    const std::string host = text.substr(0, colon), port = text.substr(colon + 1);
    check_name(who, "host", host);
    char *end = nullptr;
    const long long number = std::strtoll(port.c_str(), &end, 10);
    // strtoll stops at the first character it cannot use, so "56x" leaves `end` at the x. An empty
    // port leaves it at the terminator, which looks like success, hence the separate test.
    if (port.empty() || *end != '\0')
        fail(ErrorKind::IllegalArgument, who, ": port '", port, "' of host '", text,
             "' is not a number");
    // A number too large for strtoll comes back as LLONG_MAX and is refused here, before the cast
    // to int.
    check_port(who, number);
    return {host, static_cast<int>(number)};
}

// The source is opened (reached, its topic or queue found) here, so that those failures
// surface at the call; its messages are taken at the series' first use.
template <class Source>
collections::Series::Ptr opened(std::shared_ptr<Source> source) {
    source->open();
    return collections::Series::live(std::move(source));
}

}  // namespace

collections::Series::Ptr quevo_series(const std::string &host, const std::string &queue,
                                      long long cache_size, std::shared_ptr<Function> to_tick) {
    const char *who = "QuevoTimeSeries.quevo";
    check_name(who, "host", host);
    check_name(who, "queue name", queue);
    check_cache(who, cache_size);
    const auto [name, port] = host_and_port(host);
    // Read at every call, each with its own fallback, so a changed environment applies to the next
    // series opened.
    AmqpLogin login{setting("TESSAN_AMQP_USER", "guest"), setting("TESSAN_AMQP_PASSWORD", "guest"),
                    setting("TESSAN_AMQP_VHOST", "/")};
    return opened(std::make_shared<AmqpSource>(name, port, queue, std::move(login), cache_size,
                                               std::move(to_tick)));
}

collections::Series::Ptr kafka_series(const std::string &host, long long port,
                                      const std::string &topic, long long cache_size,
                                      std::shared_ptr<Function> to_tick) {
    const char *who = "KafkaTimeSeries.kafka";
    // The port is an argument of its own here, so the host is passed on without being split.
    check_name(who, "host", host);
    check_port(who, port);
    check_name(who, "topic", topic);
    check_cache(who, cache_size);
    return opened(std::make_shared<KafkaSource>(host, port, topic, cache_size, std::move(to_tick)));
}

}  // namespace tse::connectors
