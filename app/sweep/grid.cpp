/*
 * Turns the text of parameter lists and seed lists into a grid, and maps a task id to its point in
 * that grid. The parsers check the whole text and report the first fault with the text it came
 * from. Sizes are limited before a range is expanded, so a short text cannot ask for a huge list.
 * Tasks are not stored: TaskAt works each one out from its id alone, so the order of the axes,
 * their values and the seeds must stay the same for an id to keep its meaning.
 */
#include "grid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "app/options/command_line.h"

namespace sweep {

namespace {

// There is always at least one part, and empty parts are kept so that callers can refuse them. At
// the last part the length passed to substr is larger than what remains, and substr cuts it to the
// end of the text.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

bool ParseLong(const std::string& text, long* value) {
    const char* end = text.data() + text.size();
    // The whole text must be used up: "12x" stops before the end and is refused, as are a leading
    // space, a plus sign and a number too large for long.
    const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    return ec == std::errc() && ptr == end && !text.empty();
}

// Rounds to 15 significant digits, which every decimal a person types survives.
double Tidy(double v) {
    char buf[64];
    // For example, 3 * 0.1 is 0.30000000000000004 as a double and comes back as 0.3.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    double out = v;
    std::from_chars(buf, r.ptr, out);
    return out == 0 ? 0.0 : out;  // no "-0" in the tables
}

}  // namespace

std::string FormatNumber(double value) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

bool ParseAxis(const std::string& text, Axis* axis, std::string* error) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) {
        *error = "expected NAME=LIST or NAME=START:STOP:STEP, got '" + text + "'";
        return false;
    }
    axis->name = text.substr(0, eq);
    axis->values.clear();
    const std::string list = text.substr(eq + 1);
    const std::string where = " in '" + text + "'";
    if (list.empty()) {
        *error = "empty list of values" + where;
        return false;
    }
    if (list.find(':') != std::string::npos) {
        const std::vector<std::string> parts = Split(list, ':');
        double start, stop, step;
        if (parts.size() != 3 || !cli::ParseFiniteNumber(parts[0], &start) ||
            !cli::ParseFiniteNumber(parts[1], &stop) || !cli::ParseFiniteNumber(parts[2], &step)) {
            *error = "a range is START:STOP:STEP with three numbers" + where;
            return false;
        }
        if (step == 0) {
            *error = "the step of a range cannot be 0" + where;
            return false;
        }
        // Equal start and stop give a product of 0 and pass, which makes a range of one value.
        if ((stop - start) * step < 0) {
            *error = "the step points away from the stop value" + where;
            return false;
        }
        const double span = (stop - start) / step;  // >= 0
        // The small allowance saves a stop value that rounding just misses: for 0:0.3:0.1 the span
        // comes out slightly under 3, and floor alone would lose 0.3. Here last is 3 and n is 4.
        const double last = std::floor(span + 1e-6);
        // Written as a negation so that a span that is not a number is refused too, before the
        // conversion to an integer.
        if (!(last < static_cast<double>(kMaxListLength))) {
            *error = "the range has too many values" + where;
            return false;
        }
        const uint64_t n = static_cast<uint64_t>(last) + 1;
        for (uint64_t k = 0; k < n; ++k) {
            // Each value is computed from the start rather than from the one before, so rounding
            // errors do not add up.
            const double v = Tidy(start + k * step);
            // The values run in one direction, so comparing neighbours is enough to find a repeat.
            if (!axis->values.empty() && v == axis->values.back()) {
                *error = "the step is too fine: the range gives " + FormatNumber(v) +
                         " more than once" + where;
                axis->values.clear();
                return false;
            }
            axis->values.push_back(v);
        }
        return true;
    }
    std::set<double> seen;
    for (const std::string& item : Split(list, ',')) {
        double v;
        if (!cli::ParseFiniteNumber(item, &v)) {
            *error =
                (item.empty() ? std::string("an empty item") : "'" + item + "' is not a number") +
                where;
            return false;
        }
        // Numbers are compared, not their spelling, so "1" and "1.0" count as the same value.
        if (!seen.insert(v).second) {
            *error = "the value " + item + " is given twice" + where;
            return false;
        }
        axis->values.push_back(v);
    }
    return true;
}

bool ParseSeeds(const std::string& text, std::vector<long>* seeds, std::string* error) {
    seeds->clear();
    const std::string where = " in --seeds '" + text + "'";
    if (text.empty()) {
        *error = "no seeds" + where;
        return false;
    }
    std::vector<std::pair<long, long>> ranges;
    uint64_t total = 0;
    for (const std::string& item : Split(text, ',')) {
        // The first dash splits the item, so "-5" has an empty lower end and "1-3-5" an unreadable
        // upper one; both are refused.
        const size_t dash = item.find('-');
        long lo, hi;
        bool ok;
        if (dash == std::string::npos) {
            ok = ParseLong(item, &lo);
            hi = lo;
        } else {
            ok = ParseLong(item.substr(0, dash), &lo) && ParseLong(item.substr(dash + 1), &hi);
        }
        // The test of ok comes first because lo and hi may be unset when parsing failed.
        if (!ok || lo < 1 || hi > kMaxSeed || lo > hi) {
            *error = "'" + item + "' is not a seed (1 to " + std::to_string(kMaxSeed) +
                     ") nor a range A-B with A <= B" + where;
            return false;
        }
        total += static_cast<uint64_t>(hi - lo) + 1;
        // Checked while only the ends of the ranges are stored, before any seed is expanded.
        if (total > kMaxListLength) {
            *error = "too many seeds" + where;
            return false;
        }
        ranges.emplace_back(lo, hi);
    }
    // Overlaps are sought in a sorted copy, which leaves ranges in the order given. "1-3,7,2-5"
    // sorts to 1-3, 2-5, 7, and 2 <= 3 reports seed 2.
    std::vector<std::pair<long, long>> sorted = ranges;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i].first <= sorted[i - 1].second) {
            *error = "seed " + std::to_string(sorted[i].first) + " is given twice" + where;
            return false;
        }
    for (const auto& [lo, hi] : ranges)
        for (long s = lo; s <= hi; ++s) seeds->push_back(s);
    return true;
}

bool TaskCount(const Grid& grid, uint64_t* count) {
    uint64_t n = grid.seeds.size();
    for (const Axis& a : grid.axes) {
        const uint64_t k = a.values.size();
        // Dividing tests for overflow before the multiplication can wrap; an empty axis skips the
        // division and makes the count 0.
        if (k != 0 && n > UINT64_MAX / k) return false;
        n *= k;
    }
    *count = n;
    return true;
}

// Reads the id as a number with mixed digits, the seed being the lowest. With a=1,2, b=5,6 and
// seeds 1-2, id 5 gives 5 % 2 = 1, seed 2; the rest 2 gives b = 5, and the rest 1 gives a = 2. No
// list may be empty, since its size is a divisor.
Task TaskAt(const Grid& grid, uint64_t id) {
    Task t;
    t.id = id;
    uint64_t rest = id;
    t.seed = grid.seeds[rest % grid.seeds.size()];
    rest /= grid.seeds.size();
    t.values.resize(grid.axes.size());
    // Runs from the last axis to the first, because the last one varies fastest after the seed.
    for (size_t i = grid.axes.size(); i-- > 0;) {
        const std::vector<double>& v = grid.axes[i].values;
        t.values[i] = v[rest % v.size()];
        rest /= v.size();
    }
    return t;
}

}  // namespace sweep
