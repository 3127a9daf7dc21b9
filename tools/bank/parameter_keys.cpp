#include "tools/bank/parameter_keys.h"

#include "instrument/parameter_table.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kFirstSectionSwitch = 17;
constexpr int kLastSectionSwitch = 22;
constexpr size_t kNearEnough = 2;

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t substitute = diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1);
            diagonal = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, substitute});
        }
    }
    return row[b.size()];
}

} // namespace

bool isSectionSwitch(int index) { return index >= kFirstSectionSwitch && index <= kLastSectionSwitch; }

std::string parameterKey(int index) {
    std::string key = kParameterInfo[index].name;
    if (isSectionSwitch(index)) key += kSwitchSuffix;
    return key;
}

int parameterIndexForKey(std::string_view key) {
    for (int i = 0; i < kParameterTableSize; ++i)
        if (sameIgnoringCase(key, parameterKey(i))) return i;
    return -1;
}

std::string nearestParameterKey(std::string_view key) {
    std::string best;
    size_t bestDistance = kNearEnough + 1;
    for (int i = 0; i < kParameterTableSize; ++i) {
        std::string candidate = parameterKey(i);
        size_t d = editDistance(key, candidate);
        if (d < bestDistance) {
            bestDistance = d;
            best = candidate;
        }
    }
    return best;
}
