"""Plain-Python matchers and miners written from the rules, to check the engine against.

An observation is (tick, value); with lists=True a list value is the set of its elements and
any other value one item, with lists=False every value is one item. A pattern is a list of
item sets (lists of items)."""

import itertools


def items_of(value, lists):
    return list(value) if lists and isinstance(value, list) else [value]


def holds(items, value, lists):
    got = items_of(value, lists)
    return all(item in got for item in items)


def covered(items, value, lists):
    got = items_of(value, lists)
    return sum(item in got for item in items)


def seq(pattern, obs, lists):
    r = len(pattern)
    for s in range(len(obs) - r + 1):
        if all(holds(pattern[j], obs[s + j][1], lists) for j in range(r)):
            return list(range(s, s + r))
    return None


def sublist(pattern, obs, lists, theta):
    r, best = len(pattern), None
    for s in range(len(obs) - r + 1):
        at = [s + j for j in range(r) if holds(pattern[j], obs[s + j][1], lists)]
        if len(at) >= (1 - theta) * r and (best is None or len(at) > len(best)):
            best = at
    return best


def _greedy(pattern, obs, lists, start, kind):
    """Each item set takes the first later observation holding it (for PM the one covering
    most of its items, earliest first); unmatched sets are skipped (MS gives up)."""
    at, matched, cover, nxt = [], 0, 0, start
    for items in pattern:
        if kind == "PM":
            scores = [(covered(items, obs[i][1], lists), -i) for i in range(nxt, len(obs))]
            best = max(scores, default=(0, 0))
            pos = -best[1] if best[0] > 0 else None
            got = best[0]
        else:
            pos = next((i for i in range(nxt, len(obs)) if holds(items, obs[i][1], lists)), None)
            got = len(items)
        if pos is None:
            if kind == "MS":
                return None
            continue
        at.append(pos)
        matched += 1
        cover += got
        nxt = pos + 1
    return at, matched, cover


def subseq(pattern, obs, lists, theta, kind):
    r, n_items = len(pattern), sum(len(s) for s in pattern)
    best = None
    for s in range(len(obs)):
        found = _greedy(pattern, obs, lists, s, kind)
        if found is None:
            continue
        at, matched, cover = found
        if kind == "PS" and matched >= (1 - theta) * r:
            return at
        if kind == "PM" and cover >= (1 - theta) * n_items:
            return at
        if kind == "MS" and matched == r:
            span = at[-1] - at[0] + 1
            if span - r <= theta * span and (best is None or span < best[-1] - best[0] + 1):
                best = at
    return best


def match(kind, theta, pattern, obs, lists):
    if not pattern:
        return []
    if kind == "seq":
        return seq(pattern, obs, lists)
    if kind == "sublist":
        return sublist(pattern, obs, lists, theta)
    return subseq(pattern, obs, lists, theta, kind)


def itemset_match(items, obs, max_duration):
    """The earliest tick window [t, t + D] (one observation for D = 0) holding every item:
    for each item its first observation there, as ascending positions."""
    if not items:
        return []
    for s, (t, _) in enumerate(obs):
        window = [s] if max_duration == 0 else [i for i in range(s, len(obs)) if obs[i][0] <= t + max_duration]
        first = {}
        for i in window:
            for item in items:
                if item not in first and item in items_of(obs[i][1], True):
                    first[item] = i
        if len(first) == len(items):
            return sorted(set(first.values()))
    return None


def support_of_itemset(items, sequences, max_duration):
    return sum(itemset_match(items, obs, max_duration) is not None for obs in sequences)


def support_of_sequence(pattern, sequences):
    return sum(subseq(pattern, obs, True, 0.0, "PS") is not None for obs in sequences)


def all_itemsets(alphabet, largest):
    for size in range(1, largest + 1):
        yield from (list(c) for c in itertools.combinations(sorted(alphabet), size))


def all_sequences(alphabet, max_length):
    """Every sequence of non-empty sorted item sets with at most max_length items."""
    sets = list(all_itemsets(alphabet, max_length))
    frontier = [[]]
    for _ in range(max_length):
        frontier = [p + [s] for p in frontier for s in sets if sum(map(len, p)) + len(s) <= max_length]
        yield from frontier
