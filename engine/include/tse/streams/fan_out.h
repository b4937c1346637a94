// engine/include/tse/streams/fan_out.h
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "tse/streams/node.h"

namespace tse::streams {

// One stage read by several others (a stream joined with itself, two pipelines over one
// source): each tap gets every observation the stage resolves after the tap was made, in
// order, whichever tap's pull made the stage resolve it. A tap nobody holds any more is
// forgotten, so only the taps in use keep what they have not taken yet.
class FanOut final : public Node, public std::enable_shared_from_this<FanOut> {
  public:
    explicit FanOut(Node::Ptr input) : input_(std::move(input)) {}
    // A new reader of the stage's output.
    Node::Ptr tap();

  protected:
    void produce() override;

  private:
    class Tap;
    struct Buffer {
        Batch items;
    };

    Node::Ptr input_;
    std::mutex mutex_;  // guards the buffers, their items and the end
    std::vector<std::weak_ptr<Buffer>> buffers_;
};

}  // namespace tse::streams
