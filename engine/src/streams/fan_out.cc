// engine/src/streams/fan_out.cc
#include "tse/streams/fan_out.h"

namespace tse::streams {

// Lets several readers share one input. A tap's pull drives the fan, which pulls the input once
// and appends the batch to the buffers still alive; the tap then takes what its own buffer holds.
// The fan has weak pointers to the buffers, while taps own them, and the mutex guards both the
// list and the contents.
class FanOut::Tap final : public Node {
  public:
    Tap(std::shared_ptr<FanOut> fan, std::shared_ptr<Buffer> buffer)
        : fan_(std::move(fan)), buffer_(std::move(buffer)) {}

    Node::Ptr shared_stage() const override { return fan_->input_; }
    Node::Ptr new_reader() const override { return fan_->tap(); }

  protected:
    void produce() override {
        fan_->pull();
        bool done;
        {
            std::lock_guard<std::mutex> lock(fan_->mutex_);
            ready_.append(std::move(buffer_->items));
            // Appending to a non-empty ready_ copies, so the buffer is cleared here to avoid
            // handing items out twice.
            buffer_->items.clear();
            // The fan ends under the same lock as its last hand-out: nothing can follow.
            done = fan_->ended();
        }
        if (done) finish();
    }

  private:
    std::shared_ptr<FanOut> fan_;
    std::shared_ptr<Buffer> buffer_;
};

Node::Ptr FanOut::tap() {
    auto buffer = std::make_shared<Buffer>();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        buffers_.push_back(buffer);
    }
    return std::make_shared<Tap>(shared_from_this(), std::move(buffer));
}

void FanOut::produce() {
    Batch got;
    if (!input_->ended()) got = input_->pull();
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::shared_ptr<Buffer>> live;
    live.reserve(buffers_.size());
    // A buffer no longer locks once its tap is gone, and is then dropped.
    for (const auto &weak : buffers_)
        if (auto buffer = weak.lock()) live.push_back(std::move(buffer));
    if (live.size() != buffers_.size()) buffers_.assign(live.begin(), live.end());
    for (std::size_t i = 0; i < live.size() && !got.empty(); ++i) {
        Batch &to = live[i]->items;
        // Earlier buffers get copies; the last can take the batch itself.
        if (i + 1 < live.size()) {
            to.append(got);
        } else {
            to.append(std::move(got));
        }
    }
    if (input_->ended()) finish();
}

}  // namespace tse::streams
