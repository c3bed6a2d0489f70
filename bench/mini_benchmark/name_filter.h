#pragma once
// NameFilter: the --benchmark_filter pattern, a regular expression searched for anywhere in a
// benchmark's name, as Google Benchmark does. Its own small matcher rather than std::regex,
// which would cost this one file most of the build time of the benchmark program. The
// syntax is the common part of the ECMAScript one: literal characters, '.', classes such as
// [0-9] and [^/], '\' before a character to take it literally, the repeats '*', '+' and '?'
// (greedy), the anchors '^' and '$', alternatives with '|' and groups in parentheses.

#include <memory>
#include <string>

namespace benchmark::internal {

class NameFilter {
public:
    // Compiles `pattern`; valid() tells whether it could be read.
    explicit NameFilter(const std::string& pattern);
    ~NameFilter();
    NameFilter(const NameFilter&) = delete;
    NameFilter& operator=(const NameFilter&) = delete;

    bool valid() const { return root_ != nullptr; }
    // True when the pattern matches somewhere in `name` (false for an invalid pattern).
    bool search(const std::string& name) const;

    struct Node;

private:
    std::unique_ptr<Node> root_;
};

}  // namespace benchmark::internal
