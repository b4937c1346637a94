// engine/src/streams/sources.cc
#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tse/collections/pair.h"
#include "tse/core/error.h"
#include "tse/core/format.h"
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
        current_ = &last;
        extends_ = false;
        if (!fresh && came_late(last, item.tick)) return;
        last.tick = item.tick;
        ready_.push_back(std::move(item));
        extends_ = true;
    }
    // As deliver, for an observation of `key`, the key of the one delivered just before: no
    // key lookup, and the batch's last run grows while it is of that key.
    template <typename V>
    void deliver_again(const Key &key, long long tick, V value) {
        if (came_late(*current_, tick)) return;
        current_->tick = tick;
        if (extends_) {
            ready_.extend_last_run(tick, std::move(value));
        } else {
            ready_.push_back({key, tick, Value(std::move(value))});
            extends_ = true;
        }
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
    // Whether an observation at `tick` comes after `last`'s tick; notes the first that does.
    bool came_late(const Last &last, long long tick) {
        if (tick >= last.tick) return false;
        if (late_.empty()) {
            late_ = "an observation at tick " + std::to_string(tick) + " came after tick " +
                    std::to_string(last.tick) + " of its series and was dropped";
        }
        return true;
    }

    PerKey<Last> last_;
    std::string late_;
    // The state of the key delivered last, and whether `ready_` ends with a run of it.
    Last *current_ = nullptr;
    bool extends_ = false;
};

class PullSource final : public Source {
  public:
    PullSource(std::shared_ptr<PullReader> reader, bool keyed)
        : reader_(std::move(reader)), keyed_(keyed) {}

  protected:
    void produce() override {
        if (ended()) return;
        if (next_ == unparsed_.size()) {
            auto batch = reader_->poll();
            if (!batch) {
                finish();
                return;
            }
            unparsed_ = std::move(*batch);
            next_ = 0;
        }
        Runs runs;
        while (next_ < unparsed_.size()) {
            const std::size_t n = runs.next(unparsed_.size() - next_);
            const auto from = unparsed_.begin() + static_cast<std::ptrdiff_t>(next_);
            const List elements(from, from + static_cast<std::ptrdiff_t>(n));
            List parsed;
            parsed.reserve(n);
            try {
                reader_->parse_each(elements, parsed);
            } catch (...) {
                // The element that failed is dropped; the ones after it wait for the next pull.
                next_ += std::min(n, parsed.size() + 1);
                take(parsed);
                throw;
            }
            next_ += n;
            take(parsed);
        }
        List().swap(unparsed_);
        next_ = 0;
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
    List unparsed_;  // polled; those from `next_` on are not yet parsed
    std::size_t next_ = 0;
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
            try {
                reader_->start(queue_);
            } catch (...) {
                // The source ends after this error, once what was emitted before it is out.
                queue_->end();
                throw;
            }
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

// A line parser over a function of one text.
class FunctionLineParser final : public LineParser {
  public:
    explicit FunctionLineParser(std::shared_ptr<Function> f) : f_(std::move(f)) {}
    void parse_lines(const std::vector<std::string_view> &lines, ParsedLines &out) override {
        std::vector<List> arguments;
        arguments.reserve(lines.size());
        for (std::string_view line : lines) arguments.push_back(List{Value(std::string(line))});
        std::vector<Value> answers;
        answers.reserve(lines.size());
        try {
            f_->call_each(arguments, answers);
        } catch (...) {
            for (Value &a : answers) out.other(std::move(a));
            throw;
        }
        for (Value &a : answers) out.other(std::move(a));
    }

  private:
    std::shared_ptr<Function> f_;
};

class TextFileSource final : public Source {
  public:
    TextFileSource(std::string path, std::shared_ptr<LineParser> parser)
        : path_(std::move(path)), parser_(std::move(parser)) {}

  protected:
    void produce() override {
        if (ended()) return;
        if (lines_.empty()) read_lines();
        std::vector<std::string_view> lines;
        lines.reserve(lines_.size());
        for (const auto &[at, size] : lines_) lines.emplace_back(buffer_.data() + at, size);
        const long long first = first_line_;
        std::size_t readable = 0;
        while (readable < lines.size() && valid_utf8(lines[readable])) ++readable;
        lines.resize(readable);
        Answers answers(*this, first);
        try {
            parser_->parse_lines(lines, answers);
        } catch (...) {
            // The line that failed is dropped; the ones after it wait for the next pull.
            const std::size_t done = std::min(lines_.size(), answers.given() + 1);
            lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(done));
            first_line_ = first + static_cast<long long>(done);
            answers.report_bad();
            throw;
        }
        if (readable < lines_.size()) {
            // A line that is not text is dropped and reported as a bad answer is; the ones
            // after it wait for the next pull.
            lines_.erase(lines_.begin(),
                         lines_.begin() + static_cast<std::ptrdiff_t>(readable + 1));
            first_line_ = first + static_cast<long long>(readable + 1);
            answers.report_bad();
            fail(ErrorKind::Format, "textFile: the line is not UTF-8 text (", path_, " line ",
                 first + static_cast<long long>(readable), ")");
        }
        lines_.clear();
        answers.report_bad();
        if (at_eof_ && lines_.empty() && next_ == buffer_.size()) finish();
        report_late();
    }

  private:
    // The next lines, as (offset, size) in `buffer_`: the buffer holds whole blocks of the
    // file and is kept until these lines are parsed.
    void read_lines() {
        if (!in_.is_open()) {
            in_.open(path_, std::ios::binary);
            if (!in_) fail(ErrorKind::IO, "textFile: cannot open ", path_);
        }
        first_line_ = next_line_;
        std::size_t scanned = next_;  // no line end between `next_` and it
        while (lines_.size() < kLinesPerPull) {
            const std::size_t end = buffer_.find('\n', std::max(scanned, next_));
            if (end == std::string::npos) {
                scanned = buffer_.size();
                if (!at_eof_ && read_block(scanned)) continue;
                if (next_ < buffer_.size()) add_line(buffer_.size(), buffer_.size());
                break;
            }
            add_line(end, end + 1);
        }
        count_arrivals(static_cast<long long>(lines_.size()));
    }

    // Drops what was parsed from `buffer_` and appends one block of the file; false at the end
    // of the file. Offsets into the buffer, `scanned` among them, follow the move.
    bool read_block(std::size_t &scanned) {
        const std::size_t parsed = lines_.empty() ? next_ : lines_.front().first;
        buffer_.erase(0, parsed);
        for (auto &line : lines_) line.first -= parsed;
        next_ -= parsed;
        scanned -= parsed;
        const std::size_t had = buffer_.size();
        buffer_.resize(had + kBlock);
        in_.read(&buffer_[had], static_cast<std::streamsize>(kBlock));
        const auto got = static_cast<std::size_t>(in_.gcount());
        buffer_.resize(had + got);
        if (in_.bad()) fail(ErrorKind::IO, "textFile: cannot read ", path_);
        if (got < kBlock) at_eof_ = true;
        return got > 0;
    }

    // The line from `next_` to `end` (its \r\n or \n ending left out); reading goes on at `next`.
    void add_line(std::size_t end, std::size_t next) {
        std::size_t size = end - next_;
        if (size > 0 && buffer_[end - 1] == '\r') --size;
        lines_.emplace_back(next_, size);
        next_ = next;
        ++next_line_;
    }

    // Delivers each well-formed answer as it comes and notes the first bad one, reported once
    // the others are delivered.
    class Answers final : public ParsedLines {
      public:
        Answers(TextFileSource &source, long long first) : source_(source), first_(first) {}
        std::size_t given() const { return given_; }

        void keyed(const Value *key, long long tick, Value value) override {
            guarded([&] { deliver(key, tick, std::move(value)); });
        }
        void keyed_double(const Value *key, long long tick, double value) override {
            guarded([&] { deliver(key, tick, value); });
        }
        void other(Value answer) override {
            guarded([&] {
                if (answer.is_null()) return;
                has_last_ = false;
                source_.deliver(keyed_item(answer, kWhat));
            });
        }

        void report_bad() {
            if (bad_) throw *bad_;
        }

      private:
        // The key's state is looked up only when the key differs from the last one given.
        template <typename V>
        void deliver(const Value *key, long long tick, V value) {
            if (key == nullptr) {
                TSE_CHECK(has_last_, "a line parser repeated a key it did not give");
                source_.deliver_again(last_, tick, std::move(value));
                return;
            }
            if (has_last_ && key->kind() == last_value_.kind() && *key == last_value_) {
                source_.deliver_again(last_, tick, std::move(value));
                return;
            }
            has_last_ = false;
            last_ = key_of(*key, kWhat);
            last_value_ = *key;
            has_last_ = true;
            source_.deliver({last_, tick, Value(std::move(value))});
        }

        template <typename F>
        void guarded(F &&f) {
            const long long line = first_ + static_cast<long long>(given_++);
            try {
                f();
            } catch (const EngineException &e) {
                if (bad_) return;
                std::ostringstream where;
                where << e.message() << " (" << source_.path_ << " line " << line << ")";
                bad_.emplace(e.kind(), where.str());
            }
        }

        TextFileSource &source_;
        const long long first_;
        std::size_t given_ = 0;
        std::optional<EngineException> bad_;
        // The key of the last keyed answer, while the next ones may repeat it.
        bool has_last_ = false;
        Key last_;
        Value last_value_;
    };

    static constexpr const char *kWhat = "a textFile parser";
    static constexpr std::size_t kLinesPerPull = 4096;
    static constexpr std::size_t kBlock = 1 << 20;
    std::string path_;
    std::shared_ptr<LineParser> parser_;
    std::ifstream in_;
    std::string buffer_;  // read from the file; lines start at `next_`
    std::size_t next_ = 0;
    std::vector<std::pair<std::size_t, std::size_t>> lines_;  // read, not yet parsed
    long long next_line_ = 1;                                 // the number of the next line to read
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
    return text_file_source(std::move(path),
                            std::make_shared<FunctionLineParser>(std::move(parser)));
}

Node::Ptr text_file_source(std::string path, std::shared_ptr<LineParser> parser) {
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
