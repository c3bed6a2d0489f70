/*
 * Reads a filter pattern into a tree of nodes by recursive descent, then matches names against it
 * by backtracking. Parser moves one shared cursor through the pattern, and groups nest by
 * alternatives and element calling each other. Matcher passes the rest of the match along as a
 * callback, so a false result sends control back to the last choice that still has another option.
 * The constructor keeps the tree only when the whole pattern was read, and search tries it at
 * successive start positions.
 */
#include "name_filter.h"

#include <bitset>
#include <cstddef>
#include <functional>
#include <vector>

namespace benchmark::internal {

// One element of the pattern with its repeat range (max -1: no limit).
struct NameFilter::Node {
    enum class Kind { Chars, Begin, End, Group } kind = Kind::Chars;
    std::bitset<256> chars;                       // Chars: the characters it takes
    std::vector<std::vector<Node>> alternatives;  // Group
    int min = 1;
    int max = 1;
};

namespace {

using Node = NameFilter::Node;
using Sequence = std::vector<Node>;
using Continue = std::function<bool(size_t)>;

class Parser {
public:
    explicit Parser(const std::string& pattern) : p_(pattern) {}

    // The whole pattern as one group; false when it cannot be read.
    bool parse(Node& root) {
        root.kind = Node::Kind::Group;
        // alternatives stops at a ')' without consuming it, so "a)" ends with the cursor at 1 of 2
        // and is refused here.
        return alternatives(root.alternatives) && at_ == p_.size();
    }

private:
    bool alternatives(std::vector<Sequence>& out) {
        // Starting with one empty sequence lets an empty pattern, or a bare side as in "a|", match
        // without taking characters.
        out.emplace_back();
        while (at_ < p_.size() && p_[at_] != ')') {
            if (p_[at_] == '|') {
                ++at_;
                out.emplace_back();
            } else if (!element(out.back())) {
                return false;
            }
        }
        return true;
    }

    bool element(Sequence& out) {
        Node node;
        const char c = p_[at_++];
        switch (c) {
            case '^': node.kind = Node::Kind::Begin; break;
            case '$': node.kind = Node::Kind::End; break;
            case '.': node.chars.set(); break;
            case '(':
                node.kind = Node::Kind::Group;
                if (!alternatives(node.alternatives) || at_ >= p_.size()) return false;
                ++at_;  // ')'
                break;
            case '[':
                if (!charClass(node.chars)) return false;
                break;
            case '\\':
                if (at_ >= p_.size()) return false;
                // The escaped character stands for itself, so "\d" takes the letter d.
                node.chars.set(static_cast<unsigned char>(p_[at_++]));
                break;
            case '*': case '+': case '?': case ')': case '{': case '}':
                return false;  // a repeat with nothing before it, or syntax not offered
            default: node.chars.set(static_cast<unsigned char>(c)); break;
        }
        // One repeat is read per element: in "a**" the second '*' reaches element as a start and
        // is refused, as is the one in "^*".
        if (at_ < p_.size() && node.kind != Node::Kind::Begin && node.kind != Node::Kind::End) {
            const char q = p_[at_];
            if (q == '*' || q == '+' || q == '?') {
                node.min = q == '+' ? 1 : 0;
                node.max = q == '?' ? 1 : -1;
                ++at_;
            }
        }
        out.push_back(std::move(node));
        return true;
    }

    // After '[': the class up to its ']'.
    bool charClass(std::bitset<256>& chars) {
        bool negated = false;
        if (at_ < p_.size() && p_[at_] == '^') {
            negated = true;
            ++at_;
        }
        bool first = true;
        // A ']' in first place is a member, so "[]a]" takes ']' and 'a', while "[]" is never
        // closed and fails.
        while (at_ < p_.size() && (p_[at_] != ']' || first)) {
            first = false;
            unsigned char low = static_cast<unsigned char>(p_[at_++]);
            if (low == '\\' && at_ < p_.size()) low = static_cast<unsigned char>(p_[at_++]);
            unsigned char high = low;
            // A '-' just before the closing ']' is literal: "[a-]" takes 'a' and '-'.
            if (at_ + 1 < p_.size() && p_[at_] == '-' && p_[at_ + 1] != ']') {
                high = static_cast<unsigned char>(p_[at_ + 1]);
                at_ += 2;
            }
            // The counter is wider than a byte so that it can pass 255 and end the loop; a
            // reversed range such as "[z-a]" adds nothing.
            for (unsigned v = low; v <= high; ++v) chars.set(v);
        }
        if (at_ >= p_.size()) return false;
        ++at_;  // ']'
        if (negated) chars.flip();
        return true;
    }

    const std::string& p_;
    size_t at_ = 0;
};

// Backtracking match: does `seq` from element `i` match the text at `pos`, with `next`
// accepting where it ends?
class Matcher {
public:
    explicit Matcher(const std::string& text) : t_(text) {}

    bool sequence(const Sequence& seq, size_t i, size_t pos, const Continue& next) const {
        if (i == seq.size()) return next(pos);
        return repeat(seq[i], 0, pos, [&](size_t end) { return sequence(seq, i + 1, end, next); });
    }

private:
    // Greedy: one more of `node` first, then the rest.
    bool repeat(const Node& node, int done, size_t pos, const Continue& next) const {
        if (node.max < 0 || done < node.max) {
            const bool more = once(node, pos, [&](size_t end) {
                // Past the minimum an empty step does not count, or a repeated group that
                // can match nothing would never end.
                return (end != pos || done < node.min) && repeat(node, done + 1, end, next);
            });
            if (more) return true;
        }
        // For "a*ab" on "aab" the star first takes both letters, the next 'a' fails at 'b', and
        // control returns here with done at 1, from where "ab" matches.
        return done >= node.min && next(pos);
    }

    bool once(const Node& node, size_t pos, const Continue& next) const {
        switch (node.kind) {
            case Node::Kind::Begin: return pos == 0 && next(pos);
            case Node::Kind::End: return pos == t_.size() && next(pos);
            case Node::Kind::Group:
                for (const Sequence& alternative : node.alternatives) {
                    if (sequence(alternative, 0, pos, next)) return true;
                }
                return false;
            case Node::Kind::Chars:
                return pos < t_.size() && node.chars.test(static_cast<unsigned char>(t_[pos])) &&
                       next(pos + 1);
        }
        return false;
    }

    const std::string& t_;
};

}  // namespace

NameFilter::NameFilter(const std::string& pattern) {
    auto root = std::make_unique<Node>();
    if (Parser(pattern).parse(*root)) root_ = std::move(root);
}

// Defined here, where Node is complete, because unique_ptr needs the full type to delete it.
NameFilter::~NameFilter() = default;

bool NameFilter::search(const std::string& name) const {
    if (root_ == nullptr) return false;
    const Sequence whole{*root_};
    const Matcher matcher(name);
    // The end position is tried too, so "$" or an empty pattern can match there, even in an empty
    // name.
    for (size_t start = 0; start <= name.size(); ++start) {
        if (matcher.sequence(whole, 0, start, [](size_t) { return true; })) return true;
    }
    return false;
}

}  // namespace benchmark::internal
