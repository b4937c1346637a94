// engine/include/tse/mining/models.h
// Implemented in src/mining/: models.cc (model texts), patterns.cc (Mined::text).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tse/mining/itemsets.h"
#include "tse/mining/matchers.h"
#include "tse/mining/statistics.h"

namespace tse::mining {

// One mined pattern (an item set or a sequence of item sets), its statistics and the id the
// miner gave it.
template <class Shape, class Statistics>
class Mined final : public Object {
  public:
    using Ptr = std::shared_ptr<Mined>;
    Mined(Shape shape, std::shared_ptr<Statistics> statistics, long long id)
        : shape_(std::move(shape)), statistics_(std::move(statistics)), id_(id) {}

    const Shape &shape() const { return shape_; }
    const std::shared_ptr<Statistics> &statistics() const { return statistics_; }
    long long id() const { return id_; }
    std::string text() const override;

  private:
    Shape shape_;
    std::shared_ptr<Statistics> statistics_;
    long long id_;
};

using FrequentItemSet = Mined<ItemSet, FrequentStatistics>;
using DiscriminatoryItemSet = Mined<ItemSet, DiscriminatoryStatistics>;
using FrequentSubSequence = Mined<ItemSetSequence::Ptr, FrequentStatistics>;
using DiscriminatorySubSequence = Mined<ItemSetSequence::Ptr, DiscriminatoryStatistics>;

// The settings a model was mined with. Item-set models bound matches by `max_duration` ticks,
// sequence models bound patterns by `max_length` items; discriminatory models keep patterns
// whose lift is at least `min_lift`.
struct MiningSettings {
    double min_support = 0;
    long long max_duration = 0;
    long long max_length = 0;
    double min_lift = 0;
};

// A mined model: its settings and its patterns, ordered by support descending, then by the
// patterns' text. Immutable.
template <class Pattern>
class MinedModel final : public Object {
  public:
    using Ptr = std::shared_ptr<MinedModel>;
    MinedModel(MiningSettings settings, std::vector<typename Pattern::Ptr> patterns)
        : settings_(settings), patterns_(std::move(patterns)) {}

    const MiningSettings &settings() const { return settings_; }
    const std::vector<typename Pattern::Ptr> &patterns() const { return patterns_; }

  private:
    MiningSettings settings_;
    std::vector<typename Pattern::Ptr> patterns_;
};

using FrequentItemSetModel = MinedModel<FrequentItemSet>;
using DiscriminatoryItemSetModel = MinedModel<DiscriminatoryItemSet>;
using FrequentSequenceModel = MinedModel<FrequentSubSequence>;
using DiscriminatorySequenceModel = MinedModel<DiscriminatorySubSequence>;

// Model files: {"format": "tse.fis-model" | "tse.dis-model" | "tse.fss-model" |
// "tse.dss-model", "version": 1, the settings, "patterns": [{"id", "items" (an item set, or a
// list of item sets), "statistics"}]}. Readers take time linear in the text, and refuse another
// tag, a newer version, more patterns or items than a miner answers (refused while the text is
// parsed) and any malformed or inconsistent content with an engine error.
std::string model_text(const FrequentItemSetModel &model);
std::string model_text(const DiscriminatoryItemSetModel &model);
std::string model_text(const FrequentSequenceModel &model);
std::string model_text(const DiscriminatorySequenceModel &model);

FrequentItemSetModel::Ptr read_frequent_itemset_model(std::string_view text);
DiscriminatoryItemSetModel::Ptr read_discriminatory_itemset_model(std::string_view text);
FrequentSequenceModel::Ptr read_frequent_sequence_model(std::string_view text);
DiscriminatorySequenceModel::Ptr read_discriminatory_sequence_model(std::string_view text);

}  // namespace tse::mining
