// engine/src/streams/sources.cc
#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include "tse/collections/pair.h"
#include "tse/core/error.h"
#include "tse/streams/nodes.h"

namespace tse::streams {

using collections::Observation;
using collections::Pair;

namespace {

const Observation &observation_of(const Value &v, const char *what) {
    auto *o =
        v.kind() == ValueKind::Handle ? dynamic_cast<Observation *>(v.as_handle().get()) : nullptr;
    if (!o)
        fail(ErrorKind::IllegalArgument, what, " must give observations, got a ",
             value_kind_name(v.kind()));
    return *o;
}

Key key_of(const Value &v, const char *what) {
    if (v.kind() == ValueKind::Long) return v.as_long();
    if (v.kind() == ValueKind::Str) return v.as_str();
    fail(ErrorKind::IllegalArgument, what, ": a key must be an integer or a text, got a ",
         value_kind_name(v.kind()));
}

// (key, observation) from a Pair, or from a list of two.
Item keyed_item(const Value &v, const char *what) {
    if (v.kind() == ValueKind::Handle) {
        if (auto *p = dynamic_cast<Pair *>(v.as_handle().get())) {
            const Observation &o = observation_of(p->right(), what);
            return {key_of(p->left(), what), o.tick(), o.value()};
        }
    }
    if (v.kind() == ValueKind::List) {
        const List &l = v.as_list();
        if (l.size() != 2)
            fail(ErrorKind::IllegalArgument, what, " must give (key, observation), got ", l.size(),
                 " items");
        const Observation &o = observation_of(l[1], what);
        return {key_of(l[0], what), o.tick(), o.value()};
    }
    fail(ErrorKind::IllegalArgument, what, " must give (key, observation) pairs, got a ",
         value_kind_name(v.kind()));
}

// A source: keeps per key the last tick handed on and drops what comes out of order.
class Source : public Node {
  protected:
    // Hands on `item` in order, or notes the first out-of-order one.
    void deliver(Item item) {
        bool fresh = false;
        Last &last = last_.at(item.key, &fresh);
        if (!fresh && item.tick < last.tick) {
            if (late_.empty()) {
                late_ = "an observation at tick " + std::to_string(item.tick) +
                        " came after tick " + std::to_string(last.tick) +
                        " of its series and was dropped";
            }
            return;
        }
        last.tick = item.tick;
        ready_.push_back(std::move(item));
    }
    // Reports the first out-of-order observation of this pull, once the others are ready.
    void report_late() {
        if (late_.empty()) return;
        std::string message;
        message.swap(late_);
        fail(ErrorKind::IllegalArgument, "stream source: ", message);
    }

  private:
    struct Last {
        long long tick = 0;
    };
    PerKey<Last> last_;
    std::string late_;
};

class PullSource final : public Source {
  public:
    PullSource(std::shared_ptr<PullReader> reader, bool keyed)
        : reader_(std::move(reader)), keyed_(keyed) {}

  protected:
    void produce() override {
        if (ended()) return;
        if (unparsed_.empty()) {
            auto batch = reader_->poll();
            if (!batch) {
                finish();
                return;
            }
            unparsed_ = std::move(*batch);
        }
        List elements;
        elements.swap(unparsed_);
        List parsed;
        parsed.reserve(elements.size());
        try {
            reader_->parse_each(elements, parsed);
        } catch (...) {
            // The element that failed is dropped; the ones after it wait for the next pull.
            unparsed_.assign(elements.begin() + std::min(elements.size(), parsed.size() + 1),
                             elements.end());
            take(parsed);
            throw;
        }
        take(parsed);
        report_late();
    }

  private:
    void take(const List &parsed) {
        count_arrivals(static_cast<long long>(parsed.size()));
        for (const Value &v : parsed) {
            if (keyed_) {
                deliver(keyed_item(v, "a keyed reader"));
            } else {
                const Observation &o = observation_of(v, "a reader");
                deliver({Key(0LL), o.tick(), o.value()});
            }
        }
    }

    std::shared_ptr<PullReader> reader_;
    bool keyed_;
    List unparsed_;
};

// The engine queue a push reader fills.
class PushQueue final : public Emitter {
  public:
    void emit(const Value &element) override {
        Item item = keyed_item(element, "a push reader");
        std::lock_guard<std::mutex> lock(mutex_);
        if (ended_) fail(ErrorKind::IllegalState, "a push reader emitted after its end");
        items_.push_back(std::move(item));
    }
    void end() override {
        std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
    }
    // What is queued, and whether the reader has ended.
    std::pair<Items, bool> drain() {
        std::lock_guard<std::mutex> lock(mutex_);
        Items out;
        out.swap(items_);
        return {std::move(out), ended_};
    }

  private:
    std::mutex mutex_;
    Items items_;
    bool ended_ = false;
};

class PushSource final : public Source {
  public:
    explicit PushSource(std::shared_ptr<PushReader> reader) : reader_(std::move(reader)) {}

  protected:
    void produce() override {
        if (ended()) return;
        if (!started_) {
            started_ = true;
            reader_->start(queue_);
        }
        auto [items, over] = queue_->drain();
        count_arrivals(static_cast<long long>(items.size()));
        for (Item &item : items) deliver(std::move(item));
        if (over) finish();
        report_late();
    }

  private:
    std::shared_ptr<PushReader> reader_;
    std::shared_ptr<PushQueue> queue_ = std::make_shared<PushQueue>();
    bool started_ = false;
};

class TextFileSource final : public Source {
  public:
    TextFileSource(std::string path, std::shared_ptr<Function> parser)
        : path_(std::move(path)), parser_(std::move(parser)) {}

  protected:
    void produce() override {
        if (ended()) return;
        if (lines_.empty()) read_lines();
        std::vector<List> lines;
        lines.swap(lines_);
        std::vector<Value> parsed;
        parsed.reserve(lines.size());
        const long long first = first_line_;
        try {
            parser_->call_each(lines, parsed);
        } catch (...) {
            // The line that failed is dropped; the ones after it wait for the next pull.
            lines_.assign(lines.begin() + std::min(lines.size(), parsed.size() + 1), lines.end());
            first_line_ = first + static_cast<long long>(parsed.size()) + 1;
            take(parsed, first);
            throw;
        }
        take(parsed, first);
        if (at_eof_ && lines_.empty()) finish();
        report_late();
    }

  private:
    void read_lines() {
        if (!in_.is_open()) {
            in_.open(path_, std::ios::binary);
            if (!in_) fail(ErrorKind::IO, "textFile: cannot open ", path_);
        }
        first_line_ = next_line_;
        std::string line;
        while (lines_.size() < kLinesPerPull) {
            if (!std::getline(in_, line)) {
                at_eof_ = true;
                break;
            }
            ++next_line_;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines_.push_back(List{Value(line)});
        }
        count_arrivals(static_cast<long long>(lines_.size()));
    }

    // Delivers every well-formed answer, then reports the first bad one.
    void take(const std::vector<Value> &parsed, long long first) {
        std::optional<EngineException> bad;
        for (std::size_t i = 0; i < parsed.size(); ++i) {
            if (parsed[i].is_null()) continue;
            try {
                deliver(keyed_item(parsed[i], "a textFile parser"));
            } catch (const EngineException &e) {
                if (!bad) {
                    std::ostringstream where;
                    where << e.message() << " (" << path_ << " line "
                          << first + static_cast<long long>(i) << ")";
                    bad.emplace(e.kind(), where.str());
                }
            }
        }
        if (bad) throw *bad;
    }

    static constexpr std::size_t kLinesPerPull = 4096;
    std::string path_;
    std::shared_ptr<Function> parser_;
    std::ifstream in_;
    std::vector<List> lines_;   // read, not yet parsed
    long long next_line_ = 1;   // the number of the next line to read
    long long first_line_ = 1;  // the number of the first line in `lines_`
    bool at_eof_ = false;
};

// Hands its observations on a slice per pull, so that stages work on small batches.
class ItemsSource final : public Source {
  public:
    explicit ItemsSource(Items items) : items_(std::move(items)) {}

  protected:
    void produce() override {
        const std::size_t end = std::min(items_.size(), next_ + kPerPull);
        count_arrivals(static_cast<long long>(end - next_));
        for (; next_ < end; ++next_) deliver(std::move(items_[next_]));
        if (next_ == items_.size()) {
            Items().swap(items_);
            finish();
        }
    }

  private:
    static constexpr std::size_t kPerPull = 4096;
    Items items_;
    std::size_t next_ = 0;
};

// A collection read a block per pull, in place (it is in tick order). Large blocks cost
// nothing here and let the stages after it work, and call out, once per block.
class CollectionSource final : public Node {
  public:
    explicit CollectionSource(collections::ObservationCollection::Ptr c)
        : collection_(std::move(c)) {}

  protected:
    void produce() override {
        const std::size_t end = std::min(collection_->size(), next_ + kPerPull);
        count_arrivals(static_cast<long long>(end - next_));
        ready_.append(Batch::of(Key(0LL), collection_, next_, end));
        next_ = end;
        if (next_ == collection_->size()) finish();
    }

  private:
    static constexpr std::size_t kPerPull = 1 << 16;
    collections::ObservationCollection::Ptr collection_;
    std::size_t next_ = 0;
};

}  // namespace

Node::Ptr pull_source(std::shared_ptr<PullReader> reader, bool keyed) {
    TSE_CHECK(reader != nullptr, "a pull source needs a reader");
    return std::make_shared<PullSource>(std::move(reader), keyed);
}

Node::Ptr push_source(std::shared_ptr<PushReader> reader) {
    TSE_CHECK(reader != nullptr, "a push source needs a reader");
    return std::make_shared<PushSource>(std::move(reader));
}

Node::Ptr text_file_source(std::string path, std::shared_ptr<Function> parser) {
    TSE_CHECK(parser != nullptr, "a text file source needs a parser");
    return std::make_shared<TextFileSource>(std::move(path), std::move(parser));
}

Node::Ptr collection_source(collections::ObservationCollection::Ptr c) {
    return std::make_shared<CollectionSource>(c ? std::move(c)
                                                : collections::ObservationCollection::empty());
}

Node::Ptr multiseries_source(collections::MultiSeries::Ptr series) {
    Items items;
    for (const auto &[key, s] : series->entries()) {
        const auto c = s->collect();
        for (std::size_t i = 0; i < c->size(); ++i) items.push_back({key, c->tick(i), c->value(i)});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const Item &a, const Item &b) { return a.tick < b.tick; });
    return std::make_shared<ItemsSource>(std::move(items));
}

}  // namespace tse::streams
