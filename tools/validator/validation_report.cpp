/*
 * Gathers figures as text pairs and failures as a count with a capped list of texts. The number
 * overloads format their value and end in the string overload, so call order is the order on the
 * line.
 */
#include "tools/validator/validation_report.h"

#include <cstdio>

namespace corvane::validator {

void ValidationReport::figure(const std::string& name, const std::string& value) {
    figures.emplace_back(name, value);
}

void ValidationReport::figure(const std::string& name, int64_t value) {
    figure(name, std::to_string(value));
}

void ValidationReport::figure(const std::string& name, double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    figure(name, std::string(text));
}

void ValidationReport::fail(const std::string& caseName, const std::string& problem) {
    ++failureCount;
    // After 10 failures failureCount is 10 but kept holds 8.
    if (kept.size() < kKeptFailures) kept.push_back(caseName + ": " + problem);
}

std::string ValidationReport::figuresLine() const {
    std::string line;
    for (const auto& [name, value] : figures) {
        if (!line.empty()) line += ' ';
        line += name + '=' + value;
    }
    return line;
}

}  // namespace corvane::validator
