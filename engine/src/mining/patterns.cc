// engine/src/mining/patterns.cc
#include "tse/core/value_text.h"
#include "tse/mining/models.h"

namespace tse::mining {

namespace {

// Builds the readable text of a mined pattern, such as "FrequentItemSet(id=3, items=..., ...)",
// ending with its statistics. Overloads choose the wording of the shape and specializations the
// name.
std::string shape_text(const ItemSet &items) { return "items=" + value_text(Value(items)); }
std::string shape_text(const ItemSetSequence::Ptr &s) { return "sequence=" + s->text(); }

// Has no general body, so a new pattern type needs its own specialization.
template <class Pattern>
const char *pattern_name();
template <>
const char *pattern_name<FrequentItemSet>() {
    return "FrequentItemSet";
}
template <>
const char *pattern_name<DiscriminatoryItemSet>() {
    return "DiscriminatoryItemSet";
}
template <>
const char *pattern_name<FrequentSubSequence>() {
    return "FrequentSubSequence";
}
template <>
const char *pattern_name<DiscriminatorySubSequence>() {
    return "DiscriminatorySubSequence";
}

}  // namespace

template <class Shape, class Statistics>
std::string Mined<Shape, Statistics>::text() const {
    return std::string(pattern_name<Mined>()) + "(id=" + std::to_string(id_) + ", " +
           shape_text(shape_) + ", " + statistics_->text() + ")";
}

// text() is defined in this source file, so each combination used elsewhere must be instantiated
// here or it will not link.
template class Mined<ItemSet, FrequentStatistics>;
template class Mined<ItemSet, DiscriminatoryStatistics>;
template class Mined<ItemSetSequence::Ptr, FrequentStatistics>;
template class Mined<ItemSetSequence::Ptr, DiscriminatoryStatistics>;

}  // namespace tse::mining
