// engine/src/streams/tick_merge.cc
#include <map>

#include "tse/streams/nodes.h"

namespace tse::streams {

namespace {

// Gathers the keys' values tick by tick and lets a tick go once every key seen so far has
// moved past it.
class TickMergeNode final : public Node {
  public:
    explicit TickMergeNode(Node::Ptr input) : input_(std::move(input)) {}

  protected:
    void produce() override {
        for (Item &item : input_->pull().items()) {
            last_[item.key] = item.tick;
            ticks_[item.tick].set(item.key, std::move(item.value));
        }
        const bool over = input_->ended();
        long long watermark = 0;
        bool first = true;
        for (const auto &entry : last_) {
            watermark = first ? entry.second : std::min(watermark, entry.second);
            first = false;
        }
        while (!ticks_.empty() && (over || ticks_.begin()->first < watermark)) {
            auto at = ticks_.begin();
            ready_.push_back({Key(0LL), at->first, Value(std::move(at->second))});
            ticks_.erase(at);
        }
        if (over) finish();
    }

  private:
    Node::Ptr input_;
    std::map<Key, long long> last_;
    std::map<long long, Record> ticks_;
};

}  // namespace

Node::Ptr tick_merge_node(Node::Ptr input) {
    return std::make_shared<TickMergeNode>(std::move(input));
}

}  // namespace tse::streams
