// engine/src/collections/multiseries.cc
#include "tse/collections/multiseries.h"

#include "tse/core/error.h"
#include "tse/core/json_io.h"
#include "tse/core/value_text.h"

namespace tse::collections {

// Keeps a set of series under integer or text keys, together with the settings used to write such
// a set out. Null series are refused on construction from a map, so for such a set a null from get
// means that the key is absent, and cache can call every entry without a test. The writer's
// encoders and options are guarded by one mutex.
MultiSeries::Ptr MultiSeries::from_map(std::map<Key, Series::Ptr> series) {
    for (const auto &[key, s] : series) {
        if (!s) {
            fail(ErrorKind::IllegalArgument, "MultiTimeSeries.fromMap: the series of key ",
                 value_text(std::visit([](const auto &k) { return Value(k); }, key)), " is null");
        }
    }
    return Ptr(new MultiSeries(std::move(series)));
}

std::vector<MultiSeries::Key> MultiSeries::keys() const {
    std::vector<Key> out;
    for (const auto &entry : series_) out.push_back(entry.first);
    return out;
}

Series::Ptr MultiSeries::get(const Key &key) const {
    auto it = series_.find(key);
    return it == series_.end() ? nullptr : it->second;
}

void MultiSeries::cache() const {
    // For a series backed by a reader, the first successful collect keeps what was read, so later
    // calls do not read again. A live series is taken from its source on every call.
    for (const auto &entry : series_) entry.second->collect();
}

void MultiSeriesWriter::encode_value(std::shared_ptr<Function> encoder) {
    std::lock_guard<std::mutex> lock(mutex_);
    value_encoder_ = std::move(encoder);
}

void MultiSeriesWriter::encode_key(std::shared_ptr<Function> encoder) {
    std::lock_guard<std::mutex> lock(mutex_);
    key_encoder_ = std::move(encoder);
}

void MultiSeriesWriter::option(const std::string &key, Value value) {
    std::lock_guard<std::mutex> lock(mutex_);
    hold(value, "MultiTimeSeriesWriter.option");
    options_.set(key, std::move(value));
}

Record MultiSeriesWriter::options() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return options_;
}

std::shared_ptr<Function> MultiSeriesWriter::encoder(bool for_keys) const {
    // The pointer is copied under the lock, so the encoder stays alive for the caller even if
    // another thread replaces it meanwhile.
    std::lock_guard<std::mutex> lock(mutex_);
    return for_keys ? key_encoder_ : value_encoder_;
}

std::string MultiSeriesWriter::key_text(const Value &key) const {
    // The lock is already released when the encoder runs, so an encoder may call back into this
    // writer without deadlock. Without an encoder the key itself is rendered.
    auto f = encoder(true);
    return value_text(f ? (*f)(List{key}) : key);
}

std::string MultiSeriesWriter::value_text_of(const Value &value) const {
    auto f = encoder(false);
    return value_text(f ? (*f)(List{value}) : value);
}

void MultiSeriesWriter::object_file(const std::string &path) const {
    write_file_atomically(path, object_file_text(*series_));
}

}  // namespace tse::collections
