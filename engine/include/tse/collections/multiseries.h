// engine/include/tse/collections/multiseries.h
// Implemented in src/collections/: multiseries.cc, and object_file.cc (the object file).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tse/collections/series.h"

namespace tse::collections {

// Series by key (a long or a text); keys in key order: longs ascending, then texts. Never
// changes once made, so a kind of it may keep a form derived from its series beside them.
class MultiSeries : public Object {
  public:
    using Key = Record::Key;
    using Ptr = std::shared_ptr<MultiSeries>;

    static Ptr from_map(std::map<Key, Series::Ptr> series);

    std::vector<Key> keys() const;
    // The series of `key`, or null.
    Series::Ptr get(const Key &key) const;
    const std::map<Key, Series::Ptr> &entries() const { return series_; }
    // Reads every reader-backed series now.
    void cache() const;

  protected:
    // `s` holds no null series.
    explicit MultiSeries(std::map<Key, Series::Ptr> s) : series_(std::move(s)) {
        for (const auto &entry : series_) wrap(*entry.second);
    }

  private:
    std::map<Key, Series::Ptr> series_;
};

// Writes a multi-series out. Settings (key and value encoders, options) stay until the write;
// a repeated option key replaces the earlier value. Without an encoder a key or value is
// encoded as its printed text. Thread-safe; encoders are never called under the lock.
class MultiSeriesWriter final : public Object {
  public:
    explicit MultiSeriesWriter(MultiSeries::Ptr series) : series_(std::move(series)) {
        wrap(*series_);
    }

    void encode_value(std::shared_ptr<Function> encoder);
    void encode_key(std::shared_ptr<Function> encoder);
    void option(const std::string &key, Value value);

    const MultiSeries::Ptr &series() const { return series_; }
    Record options() const;
    // The configured encoders applied to one key or value: their answer's text.
    std::string key_text(const Value &key) const;
    std::string value_text_of(const Value &value) const;

    // The multi-series as an object file at `path` (written atomically).
    void object_file(const std::string &path) const;

  private:
    std::shared_ptr<Function> encoder(bool for_keys) const;

    MultiSeries::Ptr series_;
    mutable std::mutex mutex_;
    std::shared_ptr<Function> key_encoder_, value_encoder_;
    Record options_;
};

// Object files: JSON Lines, a header {"format":"tse.multiseries-objects","version":1}, then per
// key a line {"k":key} and one line {"k":key,"t":tick,"v":value} per observation. Values: null,
// booleans, integers (longs), numbers with a point or exponent (doubles), texts, arrays (lists),
// {"d":"NaN"|"Infinity"|
// "-Infinity"} for non-finite doubles and {"r":[[key,value],...]} for records. Engine objects
// and foreign values cannot be written.
std::string object_file_text(const MultiSeries &series);
// Reads an object file's text; errors name the line.
MultiSeries::Ptr read_object_file_text(std::string_view text);
MultiSeries::Ptr read_object_file(const std::string &path);

}  // namespace tse::collections
