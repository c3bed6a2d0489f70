#pragma once
// A family's findings: its figures (printed as one line) and its failures, each naming the
// case that failed. The first few failures are kept in full; all are counted.
#include <cstdint>
#include <string>
#include <vector>

namespace corvane::validator {

class ValidationReport {
public:
    static constexpr size_t kKeptFailures = 8;

    // One named figure of the family's line, e.g. figure("cases", 784).
    void figure(const std::string& name, const std::string& value);
    void figure(const std::string& name, int64_t value);
    void figure(const std::string& name, double value, int decimals);

    // A failed case: what was run and what went wrong.
    void fail(const std::string& caseName, const std::string& problem);
    // Convenience: fails when `ok` is false; returns ok.
    bool check(bool ok, const std::string& caseName, const std::string& problem) {
        if (!ok) fail(caseName, problem);
        return ok;
    }

    bool passed() const { return failureCount == 0; }
    int64_t failures() const { return failureCount; }
    const std::vector<std::string>& keptFailures() const { return kept; }
    // "name=value name=value ..." in the order given.
    std::string figuresLine() const;

private:
    std::vector<std::pair<std::string, std::string>> figures;
    std::vector<std::string> kept;
    int64_t failureCount = 0;
};

}  // namespace corvane::validator
