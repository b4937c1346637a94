// engine/src/curation/number_windows.cc
#include "tse/curation/number_windows.h"

namespace tse::curation {

namespace {

// Judges by the stored kind alone, so a single value of another kind makes window_shape refuse its
// whole window.
bool is_number(const Value &v) {
    return v.kind() == ValueKind::Long || v.kind() == ValueKind::Double;
}

// The numpy type and row length of a window, or false when numpy would not read it as a
// plain numeric array.
bool window_shape(const collections::ValueColumn &column, std::size_t lo, std::size_t hi,
                  bool &integral, std::size_t &row) {
    integral = false;
    row = 0;
    // An empty window is accepted as flat doubles. If it comes first, add_window fixes that form
    // for the windows after it.
    if (lo == hi) return true;
    const Value first = column.at(lo);
    if (first.kind() == ValueKind::List) {
        row = first.as_list().size();
        // A row length of 0 means flat numbers from here on, so a window of empty lists has no
        // form of its own and is refused.
        if (row == 0) return false;
    }
    // One Double among the numbers, also inside a list, sends the whole window to doubles: 1, 2,
    // 2.5 is not integral.
    bool all_longs = true;
    const auto note = [&](const Value &v) {
        if (!is_number(v)) return false;
        all_longs = all_longs && v.kind() == ValueKind::Long;
        return true;
    };
    for (std::size_t i = lo; i < hi; ++i) {
        const Value v = column.at(i);
        if (row == 0) {
            if (!note(v)) return false;
            continue;
        }
        if (v.kind() != ValueKind::List || v.as_list().size() != row) return false;
        for (const Value &x : v.as_list())
            if (!note(x)) return false;
    }
    integral = all_longs;
    return true;
}

void add_number(NumberWindows &w, const Value &v) {
    if (w.integral) {
        w.longs.push_back(v.as_long());
    } else {
        w.doubles.push_back(v.as_double());
    }
}

}  // namespace

// Appends the values in [lo, hi) to one flat buffer and the buffer's new end to bounds. bounds
// must hold one entry before the first window, which then sets the form that later ones must
// match. The checks come before the writes, so a refused window leaves w as it was.
bool add_window(NumberWindows &w, const collections::ValueColumn &column, std::size_t lo,
                std::size_t hi) {
    const bool first = w.bounds.size() == 1;
    if (column.is_double()) {
        if (!first && (w.integral || w.row != 0)) return false;
        w.doubles.insert(w.doubles.end(), column.doubles().begin() + lo,
                         column.doubles().begin() + hi);
        w.bounds.push_back(w.doubles.size());
        return true;
    }
    bool integral = false;
    std::size_t row = 0;
    if (!window_shape(column, lo, hi, integral, row)) return false;
    if (first) {
        w.integral = integral;
        w.row = row;
    } else if (integral != w.integral || row != w.row) {
        return false;
    }
    for (std::size_t i = lo; i < hi; ++i) {
        const Value v = column.at(i);
        if (row == 0) {
            add_number(w, v);
        } else {
            for (const Value &x : v.as_list()) add_number(w, x);
        }
    }
    // Bounds count numbers, not rows: two rows of length 3 move the end by 6.
    w.bounds.push_back(w.integral ? w.longs.size() : w.doubles.size());
    return true;
}

}  // namespace tse::curation
