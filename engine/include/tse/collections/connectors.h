// engine/include/tse/collections/connectors.h
#pragma once

#include <string>

namespace tse::collections {

// The message-queue and Kafka sources. This build has no connector: each checks its
// arguments (a cache size >= 0, a port in 1..65535, non-empty names) and then throws
// Unsupported.
[[noreturn]] void quevo_series(const std::string &host, const std::string &queue,
                               long long cache_size);
[[noreturn]] void kafka_series(const std::string &host, long long port, const std::string &topic,
                               long long cache_size);

}  // namespace tse::collections
