#include "solid_records.h"

#include "parallel_blocks.h"
#include "portable.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace prim {

using namespace detail;

namespace {

// Whether n values match: within 1e-6 of each other, or 1e-6 of their size.
bool sameValues(const float* a, const float* b, int n)
{
    for (int k = 0; k < n; k++) {
        if (floatKey(a[k]) == floatKey(b[k]))
            continue;
        const double d = std::fabs(double(a[k]) - double(b[k]));
        if (!(d <= 1e-6 * std::max(1.0, std::max(std::fabs(double(a[k])), std::fabs(double(b[k]))))))
            return false;
    }
    return true;
}

// A weighted sum of a vertex's normal and texture coordinate, and how far from
// it the sum of any values it matches (sameValues) can lie: twice that on each
// value, with room for rounding. The weights are irrational, so that no family
// of normals (a cone's around its axis, with one component equal) has one sum.
struct ValueSum {
    double value = 0.0;
    double reach = 0.0;
    bool finite = true;
};

ValueSum valueSum(const std::vector<float>& normals, const std::vector<float>& texCoords, std::uint32_t v)
{
    constexpr double weights[5] = {1.0, 0.7548776662466927, 0.5698402909980532, 0.4301597090019468,
                                   0.3247179572447460};
    const bool textured = !texCoords.empty();
    ValueSum s;
    double largest = 1.0, weight = 0.0;
    for (int k = 0; k < (textured ? 5 : 3); k++) {
        const double x = k < 3 ? normals[3 * std::size_t(v) + k] : texCoords[2 * std::size_t(v) + k - 3];
        s.value += weights[k] * x;
        weight += weights[k];
        largest = std::max(largest, std::fabs(x));
    }
    s.finite = std::isfinite(s.value) && std::isfinite(largest);
    s.reach = 2.000001e-6 * largest * weight;
    return s;
}

// A position's records by their sums, beside the chain; `last` ends the chain.
struct RecordsByValue {
    static constexpr std::size_t from = 32;  // the chain's length at which a position is listed
    std::multimap<double, std::uint32_t> sums;
    std::uint32_t last = none;
    // A record whose sum is not finite matches no vertex whose sum is: kept out.
    void add(const ValueSum& s, std::uint32_t record)
    {
        if (s.finite)
            sums.emplace(s.value, record);
    }
};

} // namespace

SolidRecords solidRecords(Welded&& welded, std::vector<std::uint32_t>&& triangles, const std::vector<float>& normals,
                          const std::vector<float>& texCoords)
{
    Welded w = std::move(welded);
    const bool textured = !texCoords.empty();
    const std::size_t positions = w.positions(), vertices = w.positionOf.size();
    // The vertices the faces use (1), and the positions they lie at. Threads may
    // mark one item at once, with the same value: atomically.
    const auto mark = [](unsigned char& x, unsigned char value) { storeRelaxed(x, value); };
    std::vector<unsigned char> usedVertex = largeArray<unsigned char>(vertices, 0);
    std::vector<unsigned char> usedPosition = largeArray<unsigned char>(positions, 0);
    parallelFor(triangles.size(), [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; k++) {
            const std::uint32_t v = triangles[k];
            mark(usedVertex[v], 1);
            mark(usedPosition[w.positionOf[v]], 1);
        }
    });
    // The used positions numbered in order: all of them, as a rule, numbered as they are.
    const std::vector<std::size_t> denseStart =
        keptStarts(positions, [&](std::size_t p) { return usedPosition[p] != 0; });
    const std::uint32_t count = std::uint32_t(denseStart.back());
    const bool all = count == positions;
    std::vector<std::uint32_t> denseIds;
    if (!all) {
        denseIds = largeArray(positions, none);
        parallelFor(positions, [&](std::size_t block, std::size_t begin, std::size_t end) {
            std::uint32_t d = std::uint32_t(denseStart[block]);
            for (std::size_t p = begin; p < end; p++)
                if (usedPosition[p])
                    denseIds[p] = d++;
        });
    }
    usedPosition = std::vector<unsigned char>();
    const auto dense = [&](std::uint32_t p) { return all ? p : denseIds[p]; };

    // Record d < count: position d, with the normal and texture coordinate of the
    // vertex that gave it; the records after: `others`.
    SolidRecords result;
    Mesh& out = result.solid;
    std::vector<std::uint32_t> firstOfRecord;  // the vertex of each record, where not all positions are used
    if (all) {
        out.positions = std::move(w.points);
    } else {
        out.positions = largeArray<float>(3 * std::size_t(count));
        firstOfRecord = largeArray<std::uint32_t>(count);
        for (std::size_t p = 0; p < positions; p++)
            if (denseIds[p] != none) {
                std::copy_n(&w.points[3 * p], 3, &out.positions[3 * std::size_t(denseIds[p])]);
                firstOfRecord[denseIds[p]] = w.firstVertex[p];
            }
    }
    const std::vector<std::uint32_t>& firstOf = all ? w.firstVertex : firstOfRecord;
    out.normals = largeArray<float>(3 * std::size_t(count));
    if (textured)
        out.texCoords = largeArray<float>(2 * std::size_t(count));
    out.positionIds = largeArray<std::uint32_t>(count);
    parallelFor(count, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t d = begin; d < end; d++) {
            const std::uint32_t v = firstOf[d];
            out.positionIds[d] = std::uint32_t(d);
            std::copy_n(&normals[3 * std::size_t(v)], 3, &out.normals[3 * d]);
            if (textured)
                std::copy_n(&texCoords[2 * std::size_t(v)], 2, &out.texCoords[2 * d]);
        }
    });
    std::vector<std::uint32_t> otherSource;  // the vertex of each record after the first `count`
    const auto sourceOf = [&](std::uint32_t r) { return r < count ? firstOf[r] : otherSource[r - count]; };
    const auto matches = [&](std::uint32_t v, std::uint32_t r) {
        const std::uint32_t s = sourceOf(r);
        return sameValues(&normals[3 * std::size_t(v)], &normals[3 * std::size_t(s)], 3) &&
               (!textured || sameValues(&texCoords[2 * std::size_t(v)], &texCoords[2 * std::size_t(s)], 2));
    };
    // Most vertices match their position's first record: found on all threads
    // (the others marked 2), then the others' records, in order.
    std::vector<std::size_t> others(blocks(vertices), 0);
    parallelFor(vertices, [&](std::size_t block, std::size_t begin, std::size_t end) {
        for (std::size_t v = begin; v < end; v++)
            if (usedVertex[v] && !matches(std::uint32_t(v), dense(w.positionOf[v]))) {
                usedVertex[v] = 2;
                others[block]++;
            }
    });
    // From here on a vertex's entry is its record: the others' are set in order
    // below, then every other one's from its position.
    std::vector<std::uint32_t>& recordOf = w.positionOf;
    if (std::any_of(others.begin(), others.end(), [](std::size_t c) { return c > 0; })) {
        // A vertex takes the first of its position's records that it matches.
        // They are a chain, in the order they were made; a position with many
        // (a cone's apex: one a column) has them listed by a weighted sum of
        // their values too, and a vertex is matched only against those whose
        // sum is near its own.
        std::vector<std::uint32_t> nextRecord(count, none);  // more records of the same position
        std::unordered_map<std::uint32_t, RecordsByValue> many;  // by a position's first record
        const auto recordSum = [&](std::uint32_t r) { return valueSum(normals, texCoords, sourceOf(r)); };
        for (std::uint32_t v = 0; v < vertices; v++) {
            if (usedVertex[v] != 2)
                continue;
            const std::uint32_t head = dense(w.positionOf[v]);
            std::uint32_t r = head;
            const auto listed = many.find(head);
            const ValueSum sum = valueSum(normals, texCoords, v);
            if (listed != many.end() && sum.finite) {
                r = none;
                const RecordsByValue& list = listed->second;
                for (auto it = list.sums.lower_bound(sum.value - sum.reach);
                     it != list.sums.end() && it->first <= sum.value + sum.reach; ++it)
                    if (it->second < r && matches(v, it->second))
                        r = it->second;
                if (r == none)
                    r = list.last;
            } else {
                std::size_t length = 1;
                while (!matches(v, r) && nextRecord[r] != none) {
                    r = nextRecord[r];
                    length++;
                }
                if (!matches(v, r) && length >= RecordsByValue::from && listed == many.end()) {
                    RecordsByValue& list = many[head];
                    for (std::uint32_t k = head; k != none; k = nextRecord[k]) {
                        list.add(recordSum(k), k);
                        list.last = k;
                    }
                }
            }
            if (!matches(v, r)) {
                const std::uint32_t added = std::uint32_t(out.positionIds.size());
                nextRecord[r] = added;
                nextRecord.push_back(none);
                otherSource.push_back(v);
                if (const auto list = many.find(head); list != many.end()) {
                    list->second.add(sum, added);
                    list->second.last = added;
                }
                const std::uint32_t at = out.positionIds[r];
                out.positionIds.push_back(at);
                for (int k = 0; k < 3; k++)
                    out.positions.push_back(out.positions[3 * std::size_t(at) + k]);
                out.normals.insert(out.normals.end(), &normals[3 * std::size_t(v)], &normals[3 * std::size_t(v)] + 3);
                if (textured)
                    out.texCoords.insert(out.texCoords.end(), &texCoords[2 * std::size_t(v)],
                                         &texCoords[2 * std::size_t(v)] + 2);
                r = added;
            }
            recordOf[v] = r;
        }
    }
    parallelFor(vertices, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t v = begin; v < end; v++)
            if (usedVertex[v] != 2)
                recordOf[v] = usedVertex[v] ? dense(w.positionOf[v]) : none;
    });
    // Each face's corners to their records.
    parallelFor(triangles.size(), [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; k++)
            triangles[k] = recordOf[triangles[k]];
    });
    out.triangles = std::move(triangles);
    result.recordOf = std::move(recordOf);
    return result;
}

} // namespace prim
